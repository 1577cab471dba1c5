#!/usr/bin/env bash
# Configures a build tree against the local reference service.
#   tools/configure.sh BUILD_DIR [test|demo] [extra cmake args...]
# test: service on 127.0.0.1:18443, update origin on :18080 (the ports the test suite uses)
# demo: service on 127.0.0.1:8443, update origin on :8080
# Both probe connectivity at the local update origin, so they never reach outside this machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${1:?build dir}; shift
flavour=${1:-test}; [ $# -gt 0 ] && shift
keys="$("$root/tools/dev-keys.sh")"
if [ "$flavour" = demo ]; then https=8443; http=8080; else https=18443; http=18080; fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DREWRITE_SERVICE_ORIGIN="https://127.0.0.1:$https" \
  -DREWRITE_UPDATE_ORIGIN="http://127.0.0.1:$http" \
  -DREWRITE_CONNECTIVITY_PROBE="http://127.0.0.1:$http/" \
  -DREWRITE_EXTRA_CA_FILE="$keys/ca.pem" \
  -DREWRITE_UPDATE_PUBLIC_KEY="$(cat "$keys/update-public.b64")" \
  "$@" >/dev/null
echo "$build"
