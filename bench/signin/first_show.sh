#!/usr/bin/env bash
# Prints the time from process start to the first show of the sign-in window (against the
# local reference service: captcha, manifest and probe requests included) next to the same
# time for a minimal Qt Widgets window.
#   bench/signin/first_show.sh BUILD_DIR [runs]     (BUILD_DIR configured with "test" ports)
# Uses the virtual display when there is none, and a private session bus when there is none
# (a desktop always has one; without it the first text control and the credential store
# would each start a bus of their own). The sign-in run is ended once it has shown.
# The last line is the figure for tools/bench-all.sh (see bench/support/figure_line.h).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build=$(cd "${1:?build dir}" && pwd)
runs=${2:-15}
client="$build/src/app/rewrite-client"
floor="$build/bench/signin/minimal_window_first_show"
service="$build/tools/reference-service/reference-service"
for f in "$client" "$floor" "$service"; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 1; }; done

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d)
REFERENCE_SERVICE="$service" "$root/tools/reference-service/start.sh" test --test-mode >"$work/service.log" 2>&1 &
service_pid=$!
trap 'kill $service_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q READY "$work/service.log" && break; sleep 0.1; done
cp "$client" "$work/rewrite-client"   # its Config.ini stays in the scratch folder

# The test build probes connectivity at the local update origin.
measure_client() {
  REWRITE_REPORT_FIRST_SHOW=1 XDG_CONFIG_HOME="$work" \
    "$work/rewrite-client" 2>"$work/client.err" &
  local pid=$!
  for _ in $(seq 200); do grep -q "first shown" "$work/client.err" && break; sleep 0.05; done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  # shown, opening began, login captcha, update check (ms)
  sed -n "s/.*first shown after \([0-9.]*\) ms (opening began at \([0-9.]*\) ms; login captcha \([0-9.]*\) ms; update check \([0-9.]*\) ms.*/\1 \2 \3 \4/p" \
    "$work/client.err"
}
measure_floor() { "$floor" 2>&1 | sed -n 's/.*first shown after \([0-9.]*\) ms.*/\1/p'; }

stats() { sort -n | awk '{a[NR]=$1} END {printf "median %.0f ms, min %.0f ms, max %.0f ms (%d runs)", a[int((NR+1)/2)], a[1], a[NR], NR}'; }

measure_floor >/dev/null; measure_client >/dev/null   # warm the file cache
# Floor and client runs take turns, so a change in the machine's load touches both alike.
floor_times=""; client_times=""
for _ in $(seq "$runs"); do
  floor_times+="$(measure_floor)"$'\n'
  client_times+="$(measure_client)"$'\n'
done
floor_times=${floor_times%$'\n'}; client_times=${client_times%$'\n'}
echo "minimal Qt Widgets window: $(echo "$floor_times" | stats)"
column() { echo "$client_times" | awk -v k="$1" '{print $k}'; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "sign-in window:            $(column 1 | stats)"
echo "  of which: program start to opening $(column 2 | median) ms, waiting for the login captcha (prefetched from program start) $(column 3 | median) ms," \
     "update check (manifest and probe requests) $(column 4 | median) ms (medians)"
# The three loopback requests of the opening on their own, as curl makes them: the login
# captcha over HTTPS, the manifest and the probe over plain HTTP.
ca="$("$root/tools/dev-keys.sh")/ca.pem"
request_times=$(for _ in $(seq "$runs"); do
  a=$(curl -s -o /dev/null --cacert "$ca" -w "%{time_total}" \
      https://127.0.0.1:18443/zb_users/plugin/tavro_us/function/yanzhengcode.php)
  b=$(curl -s -o /dev/null -w "%{time_total}" http://127.0.0.1:18080/gx.txt)
  c=$(curl -s -o /dev/null -w "%{time_total}" http://127.0.0.1:18080/)
  awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN {print (a + b + c) * 1000}'
done)
echo "the three opening requests alone (curl): $(echo "$request_times" | stats)"
floor_median=$(echo "$floor_times" | median)
client_median=$(column 1 | median)
requests_median=$(echo "$request_times" | median)
# The goal: within a quarter of the floor. The opening's three requests come on top of an
# empty window's work, and are printed above to show what they cost on their own.
awk -v c="$client_median" -v f="$floor_median" \
  'BEGIN {printf "goal: 1.25 x floor = %.0f ms; sign-in window median %.0f ms (%s)\n", 1.25 * f, c,
          c <= 1.25 * f ? "within the goal" : "over the goal"}'
awk -v c="$client_median" -v f="$floor_median" -v r="$requests_median" \
  'BEGIN {printf "figure\tsign-in window first shown\t%s\t%s\tms\tvalue<=%.1f\tfloor: minimal Qt window; goal: 1.25 x floor (the opening requests alone: %.1f ms)\n",
          c, f, 1.25 * f, r}'
