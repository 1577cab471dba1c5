# The core's libraries: OpenSSL's libcrypto (digests, Base64, Ed25519), libcurl on the
# platform's TLS (Schannel), PCRE2, and GoogleTest from /usr/src/googletest.
source_packages=(openssl curl pcre2)
key_extra() { dpkg-query -W -f='${Version}' libgtest-dev; }
build_component() {
  local src
  src=$(unpack openssl)
  (cd "$src" &&
    ./Configure mingw64 --cross-compile-prefix=$host- --prefix="$prefix" --libdir=lib \
      no-shared no-module no-tests no-engine >/dev/null &&
    make -j"$jobs" build_libs >/dev/null 2>&1 && make install_dev >/dev/null 2>&1)

  src=$(unpack curl)
  cmake_cross "$src" curl-build -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF -DCURL_DISABLE_LDAP=ON

  src=$(unpack pcre2)
  cmake_cross "$src" pcre2-build -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_SUPPORT_JIT=OFF
  # The static library's users must say so, or they look for the DLL's imports.
  sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DPCRE2_STATIC/' "$prefix/lib/pkgconfig/libpcre2-8.pc"

  log "GoogleTest $(key_extra)"
  cmake_cross /usr/src/googletest gtest-build -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
}
