#!/bin/bash
# Builds the sounding benchmark (a CMake target behind KV_BENCHMARKS) and
# runs it, writing the report to RESULTS.md beside this script.  Installs
# Debian's gmt first when it is missing (as root or through sudo).  Leaves
# nothing behind but RESULTS.md.  Run by hand:
#   bench/soundings/run.sh            # 1, 4 and 16 million soundings, 2 m cells
#   bench/soundings/run.sh --cell 1 1 # options and sizes go to the program
#   bench/soundings/run.sh --smoke    # the smallest case once, reported in the
#                                     # run's own folder (CI: bench/smoke.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/lib.sh"
. "$root/bench/common/lib.sh"
kv_bench_smoke_args "$@"
[ -z "$smoke" ] || set -- 0.01
# Everything this run makes goes into one folder that is removed at the end
# however the run ends: the build (unless BENCH_BUILD names one), the Xvfb's
# files, and the benchmark's files on /dev/shm (which GMT adds to).
work=$(mktemp -d)
shm=$(mktemp -d /dev/shm/kv-bench-run.XXXXXX)
trap 'kv_stop_xvfb; rm -rf "$work" "$shm"' EXIT
build=${KV_BENCH_BUILD:-${BENCH_BUILD:-$work/build}}

kv_install_packages gmt || exit 1

kv_bench_build "$build" bench_soundings  # JOBS: a shared machine

# The frame figures draw in an off-screen GLX context on Mesa's software
# renderer, the renderer the figures are stated for; without a display an
# Xvfb of our own is started.
export LIBGL_ALWAYS_SOFTWARE=1
[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$work" || exit 1

{
    "$build/bench/bench_soundings" --tmp "$shm" "$@"
    echo
    echo "The machine was shared: other developers' builds and tests ran during the run (see the load average above)."
    echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)," \
         "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); $(gmt --version | sed 's/^/GMT /')."
} | tee "$(kv_bench_results "$here")"
