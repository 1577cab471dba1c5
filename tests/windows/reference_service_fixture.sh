#!/bin/sh
# Starts or stops the reference service (a Linux program) for the Windows tests that run
# under Wine; they reach it over loopback like any other server.
#   reference_service_fixture.sh start SERVICE KEYS_DIR STATE_DIR HTTPS_PORT HTTP_PORT
#   reference_service_fixture.sh stop STATE_DIR
# The announced release (version 2.4) is 25000 random bytes in STATE_DIR/release.
set -eu
case "$1" in
start)
  service=$2 keys=$3 state=$4 https=$5 http=$6
  [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null || true
  rm -rf "$state"
  mkdir -p "$state/release"
  head -c 25000 /dev/urandom > "$state/release/a_release.bin"
  "$service" --https-port "$https" --http-port "$http" --cert "$keys/server.pem" --key "$keys/server.key" \
    --signing-key "$keys/update-signing.pem" --manifest-version 2.4 --test-mode \
    --release-dir "$state/release" </dev/null >"$state/output" 2>&1 &
  echo $! > "$state/pid"
  n=0
  until grep -q '^READY' "$state/output" 2>/dev/null; do
    n=$((n + 1))
    if [ $n -gt 300 ] || ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
      cat "$state/output" >&2
      exit 1
    fi
    sleep 0.1
  done
  ;;
stop)
  state=$2
  [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null || true
  rm -f "$state/pid"
  ;;
esac
