# The encoding detector the batch reads text files with, static:
#   uchardet   cross-built from Debian's source with CMake (library only: no tool, no tests)
source_packages=(uchardet)

build_component() {
  local src
  src=$(unpack uchardet)
  cmake_cross "$src" uchardet-build -DBUILD_BINARY=OFF -DBUILD_STATIC=ON -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_LIBDIR=lib
  # Only the static library is wanted; a shared one is never linked.
  rm -f "$prefix"/lib/libuchardet.dll* "$prefix"/bin/libuchardet*.dll
}
