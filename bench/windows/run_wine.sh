#!/usr/bin/env bash
# Runs one benchmark of the Windows build under Wine, in a Wine prefix of that build's own.
#   bench/windows/run_wine.sh WINDOWS_BUILD_DIR PROGRAM [arguments...]   (PROGRAM relative to the build)
set -euo pipefail
build=$(cd "${1:?Windows build dir}" && pwd)
program="$build/${2:?program}"
shift 2
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1
# Wine's console output ends lines with CR LF; the figure lines are read as plain lines.
wine "$program" "$@" | tr -d '\r'
