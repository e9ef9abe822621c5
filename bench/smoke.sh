#!/usr/bin/env bash
# The benchmarks' smoke run, for CI (./test.sh runs it after the tests):
# builds every benchmark target (the target "benchmarks") in the build
# folder given (the normal one by default, configured with -DKV_BENCHMARKS=ON)
# and runs each benchmark's run.sh once with --smoke, its smallest case.  No
# figure is judged: a benchmark that no longer builds or runs fails here.
# Exits non-zero when any failed, naming each.
#   bench/smoke.sh [BUILD]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
build=${1:-$root/build}
if ! cmake -S "$root" -B "$build" -DKV_BENCHMARKS=ON >/dev/null; then
  kv_say "configuring $build with the benchmarks failed (CMake's message is above)"
  exit 1
fi
if ! cmake --build "$build" --target benchmarks -j"${JOBS:-$(nproc)}"; then
  kv_say "a benchmark no longer builds (the compiler's messages are above)"
  exit 1
fi
failed=()
for script in "$root"/bench/*/run.sh; do
  name=$(basename "$(dirname "$script")")
  log=$(mktemp)
  echo "-- $name"
  start=$SECONDS
  if KV_BENCH_BUILD=$build bash "$script" --smoke >"$log" 2>&1; then
    echo "   ran in $((SECONDS - start)) s"
  else
    echo "   FAILED; its output:"
    sed 's/^/   | /' "$log"
    failed+=("$name")
  fi
  rm -f "$log"
done
if [ ${#failed[@]} -gt 0 ]; then
  kv_say "these benchmarks failed their smoke run: ${failed[*]}"
  exit 1
fi
