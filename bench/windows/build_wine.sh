#!/usr/bin/env bash
# Builds the benchmarks that have a Windows build (bench/windows/CMakeLists.txt), in release
# mode with the MinGW-w64 cross compiler, into the given folder; the libraries come from
# tools/windows-deps.sh (Google Benchmark is its "bench" component). The benchmarks that talk
# to the reference service start the one built for this machine, as the Windows tests do.
#   bench/windows/build_wine.sh BUILD_DIR HOST_REFERENCE_SERVICE
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build=${1:?build dir}
service=$(realpath "${2:?the reference service built for this machine}")
cd "$root"
deps="$(./tools/windows-deps.sh);$(./tools/windows-deps.sh bench)"
IFS=';' read -r -a prefixes <<< "$deps"
qt=""
for prefix in "${prefixes[@]}"; do [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ] && qt=$prefix; done
pkg_config_dirs=$(printf '%s/lib/pkgconfig:' "${prefixes[@]}")
PKG_CONFIG_LIBDIR="${pkg_config_dirs%:}" PKG_CONFIG_PATH="" ./tools/configure.sh "$build" test \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$deps" -DREWRITE_BUILD_GUI=OFF -DREWRITE_BUILD_TESTS=OFF -DREWRITE_BUILD_TOOLS=OFF \
  -DREWRITE_BUILD_BENCH=ON -DREWRITE_WARNINGS_AS_ERRORS=ON \
  -DREWRITE_SERVICE_ORIGIN=https://localhost:18443 -DREWRITE_HOST_REFERENCE_SERVICE="$service" >/dev/null
nice -n 10 cmake --build "$build" -j"${JOBS:-2}" --target bench_core bench_web bench_updater
