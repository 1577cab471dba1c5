#!/usr/bin/env bash
# The one test command: installs what is needed, builds, and runs every test.
#   1. the full build (the Qt windows included) and all its tests, in a private keyring session;
#   2. the whole client cross-built for Windows (MinGW-w64): the program, its installer and
#      every test that runs there, under Wine, against the reference service of step 1, the
#      program itself driven on a virtual display;
#   3. the core alone (no Qt at all) under AddressSanitizer + UndefinedBehaviorSanitizer;
#   4. the concurrency tests under ThreadSanitizer;
#   5. a short smoke run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs=${JOBS:-$(nproc)}
# Every build made here treats a compiler warning as an error.
strict=(-DREWRITE_WARNINGS_AS_ERRORS=ON)

step() { printf '\n=== %s ===\n' "$*"; }

step "setup"
./tools/setup.sh

step "full build"
./tools/configure.sh build test "${strict[@]}" >/dev/null
cmake --build build -j"$jobs"

step "all tests"
./tools/with-keyring.sh ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

step "the client for Windows, under Wine"
./tools/windows-test.sh "$root/build/tools/reference-service/reference-service" "${strict[@]}"

step "core without Qt, AddressSanitizer + UndefinedBehaviorSanitizer"
./tools/configure.sh build-asan test "${strict[@]}" -DREWRITE_BUILD_GUI=OFF -DREWRITE_BUILD_BENCH=OFF \
  -DREWRITE_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$jobs"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -L core --timeout 600

step "concurrency tests, ThreadSanitizer"
./tools/configure.sh build-tsan test "${strict[@]}" -DREWRITE_BUILD_GUI=OFF -DREWRITE_BUILD_BENCH=OFF \
  -DREWRITE_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L concurrency --timeout 600

step "fuzz smoke"
./tools/fuzz-smoke.sh "${FUZZ_SECONDS:-10}" "${strict[@]}"

step "done"
