#!/usr/bin/env bash
# The main job in one command: installs what is needed, builds the client against the local
# reference service, starts the service in the background and opens the sign-in window.
# The service stops when the client exits. Sign in with demo / demo123 (or vip / vip123).
#
# Without a display ($DISPLAY empty) the client runs on a virtual X display instead; the
# script waits for the sign-in window, saves screenshots of its login and register pages
# (the paths are printed) and ends the client.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build=build-demo
jobs=$(nproc)

./tools/setup.sh

echo "demo: building the client and the reference service in $build"
# The demo build probes connectivity at the local update origin (the machine may have no internet).
./tools/configure.sh "$build" demo \
  -DREWRITE_BUILD_TESTS=OFF -DREWRITE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target rewrite-client reference-service -j"$jobs"

service_log="$root/$build/reference-service.log"
REFERENCE_SERVICE="$root/$build/tools/reference-service/reference-service" \
  ./tools/reference-service/start.sh demo >"$service_log" 2>&1 &
service_pid=$!
client_pid=""
stop_all() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}
trap stop_all EXIT

for _ in $(seq 100); do
  grep -q READY "$service_log" 2>/dev/null && break
  kill -0 "$service_pid" 2>/dev/null || { echo "demo: the reference service did not start:"; cat "$service_log"; exit 1; }
  sleep 0.1
done
grep -q READY "$service_log" || { echo "demo: the reference service did not answer in time"; exit 1; }
echo "demo: reference service running (https://127.0.0.1:8443, update origin http://127.0.0.1:8080)"

client="$root/$build/src/app/rewrite-client"
if [ -n "${DISPLAY:-}" ]; then
  echo "demo: opening the sign-in window; sign in with demo / demo123"
  "$client" &
  client_pid=$!
  wait "$client_pid" || true
  client_pid=""
  exit 0
fi

echo "demo: no display (\$DISPLAY is empty): running the client on a virtual X display instead"
shots="$root/$build/screenshots"
mkdir -p "$shots"
export DEMO_CLIENT="$client" DEMO_SHOTS="$shots"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  unset QT_QPA_PLATFORM
  "$DEMO_CLIENT" &
  client=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$client" | head -n1)
  sleep 0.5
  /usr/bin/import -window "$window" "$DEMO_SHOTS/signin-login.png"
  /usr/bin/import -window root "$DEMO_SHOTS/screen.png"
  # The register page: its page button sits at 150,106 (100 x 28) in the window.
  xdotool mousemove --window "$window" 200 120 click 1
  sleep 0.5
  /usr/bin/import -window "$window" "$DEMO_SHOTS/signin-register.png"
  kill "$client"
  wait "$client" 2>/dev/null || true
'
echo "demo: the sign-in window opened; screenshots:"
echo "  $shots/signin-login.png"
echo "  $shots/signin-register.png"
echo "  $shots/screen.png (the whole virtual screen)"
