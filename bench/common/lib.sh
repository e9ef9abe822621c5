# shellcheck shell=bash
# What the benchmarks' run.sh scripts share (sourced after scripts/lib.sh,
# with root set to the source tree).

# kv_bench_smoke_args "$@": sets smoke=1 when the first argument is
# --smoke (the smallest case of the benchmark, run once: it shows that the
# benchmark still builds and runs, and its figures mean nothing), else
# smoke="".  The caller drops that argument itself (shift).
kv_bench_smoke_args() {
  smoke=""
  [ "${1:-}" = --smoke ] && smoke=1
  return 0
}

# kv_bench_build BUILD TARGET...: builds the targets in BUILD, configuring
# it first (Release, with the benchmarks) unless it is configured with the
# benchmarks already, as the normal build is in CI's smoke run.
kv_bench_build() {
  local build=$1
  shift
  if ! grep -q '^KV_BENCHMARKS:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCHMARKS=ON >/dev/null || return 1
  fi
  cmake --build "$build" --target "$@" -j"${JOBS:-4}" >/dev/null
}

# kv_bench_results HERE: where this run's report goes: RESULTS.md beside the
# script, or for a smoke run a file in its own work folder ($work), so
# that the figures quoted are never a smoke run's.
kv_bench_results() {
  if [ -n "$smoke" ]; then echo "$work/RESULTS.md"; else echo "$1/RESULTS.md"; fi
}
