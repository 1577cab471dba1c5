# Shared by the component recipes of tools/windows-deps.sh; part of every component's cache key.

# The source versions the archive lists (newest first; a security update's source is at
# times missing from the mirror, so the next one is tried).
source_versions() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V -r -u; }

unpack() {  # package → unpacks the newest source that can be fetched, prints its folder
  local package=$1 version
  for version in $(source_versions "$package"); do
    if apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1; then
      log "$package $version"
      dpkg-source --no-check -x "./${package}_${version#*:}.dsc" "src-$package" >/dev/null
      echo "$PWD/src-$package"
      return 0
    fi
  done
  log "no source of $package could be fetched"
  return 1
}

cmake_cross() {  # source folder, build folder, extra arguments
  local source=$1 build=$2; shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}
