#!/usr/bin/env bash
# Starts the reference service on loopback with the local test keys.
#   tools/reference-service/start.sh [demo|test] [extra options...]
# demo: https 8443, http 8080; test: https 18443, http 18080 (the ports of a test build).
# The binary is taken from $REFERENCE_SERVICE, else from the first build tree that has it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
flavour=${1:-demo}; [ $# -gt 0 ] && shift
case "$flavour" in
  demo) https=8443; http=8080 ;;
  test) https=18443; http=18080 ;;
  *) echo "usage: $0 [demo|test] [extra options...]" >&2; exit 2 ;;
esac
keys="$("$root/tools/dev-keys.sh")"
bin=${REFERENCE_SERVICE:-}
if [ -z "$bin" ]; then
  for candidate in "$root"/build*/tools/reference-service/reference-service; do
    if [ -x "$candidate" ]; then bin=$candidate; break; fi
  done
fi
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
  echo "reference-service binary not found; build the target reference-service or set REFERENCE_SERVICE" >&2
  exit 1
fi
exec "$bin" --https-port "$https" --http-port "$http" \
  --cert "$keys/server.pem" --key "$keys/server.key" --signing-key "$keys/update-signing.pem" "$@"
