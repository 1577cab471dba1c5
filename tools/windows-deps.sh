#!/usr/bin/env bash
# Builds the core's libraries for 64-bit Windows with the MinGW-w64 cross compiler, from
# Debian's own sources, and prints the folder they are installed in:
#   OpenSSL (libcrypto: digests, Base64, Ed25519)   Debian source package openssl
#   libcurl (the platform's TLS: Schannel)          Debian source package curl
#   PCRE2                                           Debian source package pcre2
#   GoogleTest                                      /usr/src/googletest (libgtest-dev)
# The result is cached outside the checkout, in
#   ${XDG_CACHE_HOME:-~/.cache}/rewrite-client/mingw-deps/<key>
# where the key changes with this script and the source versions: a second run prints the
# folder at once. Static libraries only, so test programs run under Wine without DLLs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-toolchain.cmake"

log() { printf 'windows-deps: %s\n' "$*" >&2; }

# The source versions the archive lists (newest first; a security update's source is at
# times missing from the mirror, so the next one is tried).
source_versions() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V -r -u; }
gtest_version=$(dpkg-query -W -f='${Version}' libgtest-dev)
key=$( (cat "$0" "$toolchain"; source_versions openssl; source_versions curl; source_versions pcre2
        echo "$gtest_version") | sha256sum | cut -c1-16)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/rewrite-client/mingw-deps"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # several checkouts share the cache: one builder at a time
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# The archive's source entries, next to its binary ones, once.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  log "enabling the Debian source entries"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

# Half-built folders of failed runs go.
for old in "$cache"/*/; do
  [ "${old%/}" = "$prefix" ] || [ -f "$old/.complete" ] || rm -rf "$old"
done
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
cd "$work"

unpack() {  # package → unpacks the newest source that can be fetched, prints its folder
  local package=$1 version
  for version in $(source_versions "$package"); do
    if apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1; then
      log "$package $version"
      dpkg-source --no-check -x "./${package}_${version#*:}.dsc" "src-$package" >/dev/null
      echo "$work/src-$package"
      return 0
    fi
  done
  log "no source of $package could be fetched"
  return 1
}

src=$(unpack openssl)
(cd "$src" &&
  ./Configure mingw64 --cross-compile-prefix=$host- --prefix="$prefix" --libdir=lib \
    no-shared no-module no-tests no-engine >/dev/null &&
  make -j"$jobs" build_libs >/dev/null 2>&1 && make install_dev >/dev/null 2>&1)

cmake_cross() {  # source folder, build folder, extra arguments
  local source=$1 build=$2; shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

src=$(unpack curl)
cmake_cross "$src" curl-build -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DBUILD_CURL_EXE=OFF \
  -DBUILD_TESTING=OFF -DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
  -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF -DCURL_DISABLE_LDAP=ON

src=$(unpack pcre2)
cmake_cross "$src" pcre2-build -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_SUPPORT_JIT=OFF
# The static library's users must say so, or they look for the DLL's imports.
sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DPCRE2_STATIC/' "$prefix/lib/pkgconfig/libpcre2-8.pc"

log "GoogleTest $gtest_version"
cmake_cross /usr/src/googletest gtest-build -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON

touch "$prefix/.complete"
log "done"
echo "$prefix"
