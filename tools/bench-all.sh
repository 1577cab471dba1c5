#!/usr/bin/env bash
# The one benchmark command: builds every benchmark in release mode (build-bench/, origins and
# keys as for the tests), runs each against its floor measured in the same run, and prints
# one table: measure, this project, floor, ratio, goal, met, and the same measure under Wine
# (the Windows build, against its floor under Wine: a guard against regressions, not a
# figure of Windows' own speed).
#   tools/bench-all.sh                  build, run everything, print the table
#   BENCH_ONLY=REGEX tools/bench-all.sh  only the benchmarks whose name matches
#   BENCH_REPETITIONS=N (default 5)      repetitions of each Google Benchmark case (medians)
#   FIRST_SHOW_RUNS=N (default 21)       start-ups of the sign-in window and of its floor
#   JOBS=N (default 2)                   build jobs
# Each benchmark prints its figures as lines "figure<TAB>measure<TAB>ours<TAB>floor<TAB>unit
# <TAB>goal[<TAB>note]" (bench/support/figure_line.h); its whole output is kept in
# build-bench/bench-results/<name>.log. Not part of tools/test-all.sh: figures on a shared
# machine are noisy, and each benchmark needs tens of seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="$root/build-bench"
results="$build/bench-results"
reps=${BENCH_REPETITIONS:-5}
only=${BENCH_ONLY:-.}

echo "building the benchmarks (release) in $build ..." >&2
./tools/configure.sh "$build" test -DCMAKE_BUILD_TYPE=Release -DREWRITE_BUILD_TESTS=OFF -DREWRITE_BUILD_BENCH=ON \
  -DREWRITE_WARNINGS_AS_ERRORS=ON >/dev/null
nice -n 10 cmake --build "$build" -j"${JOBS:-2}" >"$build/bench-build.log" 2>&1 ||
  { tail -30 "$build/bench-build.log" >&2; exit 1; }

mkdir -p "$results"
figures="$results/figures.tsv"
: >"$figures"
failed=()

# run NAME COMMAND...: runs one benchmark, keeps its output, gathers its figure lines into
# $sink (the Linux figures, then the Wine ones).
sink=$figures
run() {
  local name=$1; shift
  [[ $name =~ $only ]] || return 0
  echo "running $name ..." >&2
  if "$@" >"$results/$name.log" 2>&1; then
    # Colour codes of a console reporter are no part of a figure line.
    local lines
    lines=$(sed $'s/\x1b\\[[0-9;]*m//g' "$results/$name.log" | grep $'^figure\t' || true)
    if [ -n "$lines" ]; then
      echo "$lines" >>"$sink"
      return 0
    fi
  fi
  failed+=("$name")
  echo "  $name failed or printed no figures; see $results/$name.log" >&2
}

gbench=(--benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true --benchmark_color=false)
run core_routines "$build/bench/core/bench_core" "${gbench[@]}"
run cookies_and_process_list "$build/bench/shell/cookie_and_process_bench" "${gbench[@]}"
run web_request "$build/bench/web/bench_web"
run cold_request "$build/bench/web/cold_request_bench"
run hostile_reply "$build/bench/web/hostile_reply_bench"
run first_show "$root/bench/signin/first_show.sh" "$build" "${FIRST_SHOW_RUNS:-21}"
run rewrite_responsiveness "$build/bench/workspace/rewrite_responsiveness"
run update_download "$build/bench/updater/bench_updater" 200 5
run rewrite_changes "$build/bench/workspace/rewrite_changes_bench" "${gbench[@]}"
run history_store "$build/bench/workspace/history_store_bench" "${gbench[@]}"
run stores_under_stress "$build/bench/workspace/stores_under_stress"
run batch "$build/bench/workspace/batch_bench"

# The Wine column: the benchmarks that have a Windows build, cross-built in release mode
# (build-bench-windows/) and run under Wine, each against its floor measured under Wine in
# the same run. BENCH_WINE=0 leaves it out.
wine_figures="$results/figures-wine.tsv"
: >"$wine_figures"
wine_benchmarks="core_routines_wine web_request_wine update_download_wine first_show_wine"
if [ "${BENCH_WINE:-1}" != 0 ] && grep -qE "$only" <<<"${wine_benchmarks// /$'\n'}" &&
  command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  sink=$wine_figures
  wine_build="$root/build-bench-windows"
  echo "building the Windows benchmarks in $wine_build ..." >&2
  if bench/windows/build_wine.sh "$wine_build" "$build/tools/reference-service/reference-service" \
    >"$results/wine-build.log" 2>&1; then
    run core_routines_wine "$root/bench/windows/run_wine.sh" "$wine_build" bench/windows/bench_core.exe "${gbench[@]}"
    run web_request_wine "$root/bench/windows/run_wine.sh" "$wine_build" bench/windows/bench_web.exe
    run update_download_wine "$root/bench/windows/run_wine.sh" "$wine_build" bench/windows/bench_updater.exe 200 5
  else
    tail -30 "$results/wine-build.log" >&2
    failed+=("wine_build")
  fi
  # The Windows program itself, when tools/windows-test.sh has built it.
  if [ -f build-windows/src/app/rewrite-client.exe ]; then
    run first_show_wine "$root/bench/windows/first_show_wine.sh" build-windows "$build" "${FIRST_SHOW_RUNS:-11}"
  fi
  sink=$figures
fi

# One table, in Markdown so that it can go into the README as it is; the last three columns
# are the same measure under Wine (the Windows build), against its floor under Wine.
awk -F'\t' '
# Columns on a terminal: UTF-8 continuation bytes take none, CJK characters two.
function width_of(text,   wide) {
  wide = gsub(/[\344-\351]/, "&", text); gsub(/[\200-\277]/, "", text); return length(text) + wide
}
function pad(text, w) { return text sprintf("%" (w - width_of(text)) "s", "") }
function show(v, unit) {
  if (v == "-") return "-"
  if (v + 0 >= 100 || v == int(v)) return sprintf("%.0f %s", v, unit)
  if (v + 0 >= 10) return sprintf("%.1f %s", v, unit)
  if (v + 0 >= 0.1) return sprintf("%.2f %s", v, unit)
  return sprintf("%.3g %s", v, unit)
}
# The Wine figures, read first: by measure.
FILENAME == ARGV[1] { wine_ours[$2] = $3; wine_floor[$2] = $4; wine_unit[$2] = $5; wine_order[++wine_n] = $2; next }
function ratio_of(ours, floor) { return (floor == "-" || floor + 0 == 0) ? "-" : sprintf("%.2f", ours / floor) }
function add_wine_cells(r, measure) {
  if (measure in wine_ours) {
    cell[r, 7] = show(wine_ours[measure], wine_unit[measure]); cell[r, 8] = show(wine_floor[measure], wine_unit[measure])
    cell[r, 9] = ratio_of(wine_ours[measure], wine_floor[measure]); shown_wine[measure] = 1
  } else {
    cell[r, 7] = "-"; cell[r, 8] = "-"; cell[r, 9] = "-"
  }
}
{
  measure = $2; ours = $3; floor = $4; unit = $5; goal = $6
  ratio = (floor == "-" || floor + 0 == 0) ? "-" : sprintf("%.2f", ours / floor)
  kind = goal; sub(/[0-9.]+$/, "", kind); limit = substr(goal, length(kind) + 1) + 0
  if (kind == "ratio<=")       { goal_text = "≤ " limit " × floor"; met = (ratio != "-" && ratio + 0 <= limit) }
  else if (kind == "ratio>=")  { goal_text = "≥ " limit " × floor"; met = (ratio != "-" && ratio + 0 >= limit) }
  else if (kind == "excess<=") { goal_text = "≤ floor + " show(limit, unit); met = (floor != "-" && ours - floor <= limit) }
  else if (kind == "value<=")  { goal_text = "≤ " show(limit, unit); met = (ours + 0 <= limit) }
  else                         { goal_text = "-"; met = -1 }
  n++
  add_wine_cells(n, measure)
  gsub(/\|/, "\\|", measure)  # a Markdown cell holds no bare bar
  cell[n, 1] = measure; cell[n, 2] = show(ours, unit); cell[n, 3] = show(floor, unit)
  cell[n, 4] = ratio; cell[n, 5] = goal_text; cell[n, 6] = met < 0 ? "-" : (met ? "met" : "NOT MET")
}
END {
  # Measures only the Wine run has: their own rows.
  for (i = 1; i <= wine_n; i++) {
    measure = wine_order[i]
    if (measure in shown_wine) continue
    n++; add_wine_cells(n, measure)
    gsub(/\|/, "\\|", measure)
    cell[n, 1] = measure; for (c = 2; c <= 6; c++) cell[n, c] = "-"
  }
  split("measure|this project|floor|ratio|goal|met|under Wine|Wine floor|Wine ratio", head, "|")
  for (c = 1; c <= 9; c++) { width[c] = width_of(head[c]); cell[0, c] = head[c] }
  for (r = 1; r <= n; r++) for (c = 1; c <= 9; c++) {
    w = width_of(cell[r, c]); if (w > width[c]) width[c] = w
  }
  for (r = 0; r <= n; r++) {
    line = "|"
    for (c = 1; c <= 9; c++) line = line " " pad(cell[r, c], width[c]) " |"
    print line
    if (r == 0) {
      line = "|"
      for (c = 1; c <= 9; c++) { dashes = sprintf("%" width[c] + 2 "s", ""); gsub(/ /, "-", dashes); line = line dashes "|" }
      print line
    }
  }
}' "$wine_figures" "$figures"

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
