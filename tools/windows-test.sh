#!/usr/bin/env bash
# Cross-builds the client for 64-bit Windows with MinGW-w64 (the program, its windows and
# every test that can run there) and runs the tests under Wine.
#   tools/windows-test.sh [REFERENCE_SERVICE] [extra cmake args...]
# REFERENCE_SERVICE: the reference service of a Linux build (default: build/'s), which the
# tests under Wine start as their service, and the driver of the end-to-end tests beside it in
# that build; without them those tests are left out. Schannel matches a host given as an
# address only against the certificate's DNS names, so the program reaches the service as
# localhost.
# The libraries come from tools/windows-deps.sh (built once per machine, then cached).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs=${JOBS:-$(nproc)}
build=${WINDOWS_BUILD_DIR:-build-windows}
service=${1:-$root/build/tools/reference-service/reference-service}
[ -x "$service" ] || service=""
# The driver of the program's end-to-end tests, from the same Linux build.
driver=""
[ -n "$service" ] && driver="$(dirname "$service")/../../tests/e2e/windows_program_driver"
[ -x "$driver" ] || driver=""

deps=$(./tools/windows-deps.sh)
IFS=';' read -r -a prefixes <<< "$deps"
pkg_config_dirs=$(printf '%s/lib/pkgconfig:' "${prefixes[@]}")
qt=""
for prefix in "${prefixes[@]}"; do
  [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ] && qt=$prefix
done
# Qt's toolchain file finds the host's Qt tools (moc, rcc) and then loads the project's own.
PKG_CONFIG_LIBDIR="${pkg_config_dirs%:}" PKG_CONFIG_PATH="" ./tools/configure.sh "$build" test \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$deps" \
  -DREWRITE_BUILD_BENCH=OFF -DREWRITE_BUILD_TOOLS=OFF \
  -DREWRITE_SERVICE_ORIGIN=https://localhost:18443 \
  -DREWRITE_HOST_REFERENCE_SERVICE="$service" -DREWRITE_HOST_WINDOWS_DRIVER="$driver" "${@:2}" >/dev/null
cmake --build "$build" -j"$jobs"
# The installer and the portable archive, which the end-to-end tests install.
(cd "$build" && cpack >/dev/null)

# A Wine prefix of this build's own, made once before the tests start in parallel; without
# the .NET and HTML engines, whose installers would otherwise be offered.
export WINEPREFIX="$root/$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1
status=0
# One at a time: Windows programs started at the same instant in one prefix were seen to
# fail at once now and then; the whole run takes about 5 minutes.
ctest --test-dir "$build" --output-on-failure --timeout 600 || status=$?
wineserver -k 2>/dev/null || true
exit $status
