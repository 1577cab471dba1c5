#!/usr/bin/env bash
# Builds every libFuzzer target in a clang tree (build-fuzz, core only) and runs each for a
# short while. Exits non-zero when a target finds a crash, a leak or a broken property.
#   tools/fuzz-smoke.sh [seconds per target, default 10] [extra cmake args...]
# Findings are written to build-fuzz/fuzz-findings/; each target's corpus is kept in
# build-fuzz/fuzz-corpus/<target>/ so that later runs start from what earlier ones found.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=${1:-10}; [ $# -gt 0 ] && shift
build="$root/build-fuzz"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DREWRITE_BUILD_GUI=OFF -DREWRITE_BUILD_FUZZ=ON -DREWRITE_BUILD_TESTS=ON \
  -DREWRITE_BUILD_BENCH=OFF -DREWRITE_BUILD_TOOLS=OFF \
  -DREWRITE_SANITIZE="address,undefined,fuzzer-no-link" "$@" >/dev/null
cmake --build "$build" --target fuzz_all -j"${FUZZ_JOBS:-2}"

mkdir -p "$build/fuzz-findings"
status=0
shopt -s nullglob
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  dirs=("$corpus")
  [ -d "$root/tests/fuzz/seeds/$name" ] && dirs+=("$root/tests/fuzz/seeds/$name")
  echo "== $name: ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/fuzz-findings/$name-" "${dirs[@]}" 2>"$build/fuzz-findings/$name.log"; then
    echo "!! $name found a problem: see $build/fuzz-findings/$name.log"
    tail -n 30 "$build/fuzz-findings/$name.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz-findings/$name.log" | sed 's/^/   /'
  fi
done
exit $status
