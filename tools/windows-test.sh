#!/usr/bin/env bash
# Cross-builds the core for 64-bit Windows with MinGW-w64 and runs its tests under Wine.
#   tools/windows-test.sh [REFERENCE_SERVICE]
# REFERENCE_SERVICE: the reference service of a Linux build (default: build/'s), which the
# download tests use as their update origin; without it those tests are left out.
# The libraries come from tools/windows-deps.sh (built once per machine, then cached).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs=${JOBS:-$(nproc)}
build=${WINDOWS_BUILD_DIR:-build-windows}
service=${1:-$root/build/tools/reference-service/reference-service}
[ -x "$service" ] || service=""

deps=$(./tools/windows-deps.sh core)
PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH="" ./tools/configure.sh "$build" test \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-toolchain.cmake" -DCMAKE_PREFIX_PATH="$deps" \
  -DREWRITE_BUILD_GUI=OFF -DREWRITE_BUILD_WORKSPACE=OFF -DREWRITE_BUILD_BENCH=OFF -DREWRITE_BUILD_TOOLS=OFF \
  -DREWRITE_HOST_REFERENCE_SERVICE="$service" "${@:2}" >/dev/null
cmake --build "$build" -j"$jobs"

# A Wine prefix of this build's own, made once before the tests start in parallel; without
# the .NET and HTML engines, whose installers would otherwise be offered.
export WINEPREFIX="$root/$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 || status=$?
wineserver -k 2>/dev/null || true
exit $status
