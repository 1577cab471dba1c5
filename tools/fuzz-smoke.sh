#!/usr/bin/env bash
# Builds every libFuzzer target in a clang tree (build-fuzz, core only) and runs each for a
# short while. Exits non-zero when a target finds a crash, a leak, a broken property or an
# input that takes longer than the time limit.
#   tools/fuzz-smoke.sh [seconds per target, default 10] [extra cmake args...]
# Every target takes inputs up to 1 MB, and one input that runs longer than FUZZ_TIMEOUT
# seconds (default 5; wall-clock time, so a loaded machine needs some room) counts as a
# finding. Before its timed run each target is also given its seeds repeated to 1 MB and a
# megabyte of line feeds, so that large inputs are tried in every run, not only when the
# fuzzer happens to grow one. A target's own libFuzzer flags,
# one a line, may stand in tests/fuzz/<target>.options ("#" starts a comment); they come
# after the defaults and so replace them. FUZZ_ONLY (an extended regular expression) limits
# the run to the targets whose names match.
# Findings are written to build-fuzz/fuzz-findings/; each target's corpus is kept in
# build-fuzz/fuzz-corpus/<target>/ so that later runs start from what earlier ones found.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=${1:-10}; [ $# -gt 0 ] && shift
build="$root/build-fuzz"
max_len=1048576

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DREWRITE_BUILD_GUI=OFF -DREWRITE_BUILD_FUZZ=ON -DREWRITE_BUILD_TESTS=ON \
  -DREWRITE_BUILD_BENCH=OFF -DREWRITE_BUILD_TOOLS=OFF \
  -DREWRITE_SANITIZE="address,undefined,fuzzer-no-link" "$@" >/dev/null
cmake --build "$build" --target fuzz_all -j"${FUZZ_JOBS:-2}"

# Repeats a file's bytes up to exactly max_len bytes (doubling, then cutting).
to_megabyte() {
  local from=$1 to=$2
  [ -s "$from" ] || { head -c "$max_len" /dev/zero >"$to"; return; }
  cp "$from" "$to.part"
  while [ "$(stat -c %s "$to.part")" -lt "$max_len" ]; do
    cat "$to.part" "$to.part" >"$to.double" && mv "$to.double" "$to.part"
  done
  head -c "$max_len" "$to.part" >"$to" && rm -f "$to.part"
}

mkdir -p "$build/fuzz-findings"
status=0
shopt -s nullglob
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name=$(basename "$target")
  if [ -n "${FUZZ_ONLY:-}" ] && ! [[ $name =~ $FUZZ_ONLY ]]; then continue; fi
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  dirs=("$corpus")
  seeds="$root/tests/fuzz/seeds/$name"
  [ -d "$seeds" ] && dirs+=("$seeds")
  flags=(-max_len="$max_len" -timeout="${FUZZ_TIMEOUT:-5}" -rss_limit_mb=2048)
  if [ -f "$root/tests/fuzz/$name.options" ]; then
    while read -r flag; do
      [ -n "$flag" ] && flags+=("$flag")
    done < <(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$root/tests/fuzz/$name.options")
  fi
  log="$build/fuzz-findings/$name.log"

  large="$build/fuzz-large/$name"
  rm -rf "$large"; mkdir -p "$large"
  for seed in "$seeds"/*; do to_megabyte "$seed" "$large/$(basename "$seed")"; done
  head -c "$max_len" /dev/zero | tr '\0' '\n' >"$large/line-feeds"
  echo "== $name: megabyte inputs, then ${seconds}s"
  if ! "$target" "${flags[@]}" -artifact_prefix="$build/fuzz-findings/$name-" "$large"/* >"$log" 2>&1 ||
     ! "$target" "${flags[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-findings/$name-" "${dirs[@]}" >>"$log" 2>&1; then
    echo "!! $name found a problem: see $log"
    tail -n 30 "$log"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | sed 's/^/   /'
  fi
done
exit $status
