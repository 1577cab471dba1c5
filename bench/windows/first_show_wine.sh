#!/usr/bin/env bash
# The Windows program under Wine: time from process start to the first show of the sign-in
# window (its opening requests to the local reference service included), next to the same
# time for a minimal Qt Widgets window cross-built the same way, in the same run.
#   bench/windows/first_show_wine.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [runs]
# Both programs report the moment of their first show on their error output, measured from
# the creation of their process (GetProcessTimes); floor and program runs take turns.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
windows=$(cd "${1:?Windows build dir}" && pwd)
linux=$(cd "${2:?Linux build dir}" && pwd)
runs=${3:-11}
client="$windows/src/app/rewrite-client.exe"
floor="$windows/tests/windows/minimal_window_first_show.exe"
service="$linux/tools/reference-service/reference-service"
for f in "$client" "$floor" "$service"; do [ -f "$f" ] || { echo "missing $f (build it first)" >&2; exit 1; }; done

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export WINEPREFIX="$windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1

work=$(mktemp -d)
REFERENCE_SERVICE="$service" "$root/tools/reference-service/start.sh" test --test-mode >"$work/service.log" 2>&1 &
service_pid=$!
trap 'kill $service_pid 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q READY "$work/service.log" && break; sleep 0.1; done
cp "$client" "$work/rewrite-client.exe"   # its Config.ini stays in the scratch folder
wineserver -p 60   # one Wine server for every run, as on a desktop where Wine is already up

measure() {  # program, pattern → milliseconds of its first show
  REWRITE_REPORT_FIRST_SHOW=1 wine "$1" 2>"$work/err" &
  local pid=$!
  for _ in $(seq 600); do grep -q "first shown" "$work/err" && break; sleep 0.05; done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  pkill -f "$(basename "$1")" 2>/dev/null || true
  sed -n "s/.*first shown after \([0-9.]*\) ms.*/\1/p" "$work/err" | head -n 1
}
stats() { sort -n | awk '{a[NR]=$1} END {printf "median %.0f ms, min %.0f ms, max %.0f ms (%d runs)", a[int((NR+1)/2)], a[1], a[NR], NR}'; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

measure "$floor" >/dev/null; measure "$work/rewrite-client.exe" >/dev/null   # warm the caches
floor_times=""; client_times=""
for _ in $(seq "$runs"); do
  floor_times+="$(measure "$floor")"$'\n'
  client_times+="$(measure "$work/rewrite-client.exe")"$'\n'
done
floor_times=${floor_times%$'\n'}; client_times=${client_times%$'\n'}
echo "minimal Qt Widgets window under Wine: $(echo "$floor_times" | stats)"
echo "sign-in window under Wine:            $(echo "$client_times" | stats)"
f=$(echo "$floor_times" | median); c=$(echo "$client_times" | median)
awk -v c="$c" -v f="$f" \
  'BEGIN {printf "figure\tsign-in window first shown\t%s\t%s\tms\t-\tthe Windows program; floor: minimal Qt window under Wine\n", c, f}'
