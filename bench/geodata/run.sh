#!/bin/bash
# Data-set benchmark, run by hand:  bash bench/geodata/run.sh [work dir]
# (--smoke instead: ten thousand records once, in a folder removed after;
# CI runs it through bench/smoke.sh)
# Builds geodata_bench (a CMake target behind KV_BENCHMARKS) and the viewer,
# installs Debian's gmt when it is missing (as root or through sudo), runs
# the benchmark under its own Xvfb display when none is set, and writes its
# figures to RESULTS.md beside this script: the data sets in the
# benchmark's own process (load, frames), and the viewer opening each as a
# user does against "gmt info" on the same columns, both whole processes
# through measure_run, in turn.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
. "$root/scripts/lib.sh"
. "$root/bench/common/lib.sh"
kv_bench_smoke_args "$@"
xvfbdir=$(mktemp -d)
if [ -n "$smoke" ]; then work=$xvfbdir/work; else work=${1:-/tmp/kv_geodata_bench}; fi
trap 'kv_stop_xvfb; rm -rf "$xvfbdir"' EXIT

kv_install_packages gmt || exit 1

kv_bench_build "$build" geodata_bench korvel3d measure_run kv-decode

export KV_HELPER_DIR=${KV_HELPER_DIR:-$build}
[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$xvfbdir" || exit 1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
mkdir -p "$work"
results=$(kv_bench_results "$here")
{
    echo "# Data-set benchmark results"
    echo
    echo "One run of bench/geodata/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), on $(nproc) cores of a"
    echo "machine of $(grep -c ^processor /proc/cpuinfo), shared with other developers' builds and tests"
    echo "(load averages below); the figures as the benchmark printed them."
    echo
    echo "How each figure was measured:"
    echo
    echo "- load, frames, progressive steps: in the benchmark's own process and 1024 x 768 GLUT"
    echo "  window, one measurement each."
    echo "- viewer -f FILE: korvel3d opening the file as a user does, to its first frame and exit, a"
    echo "  whole process started through measure_run; gmt info on the same columns as a plain table"
    echo "  (GMT $(gmt --version 2>/dev/null)), a whole process through measure_run too.  Five pairs"
    echo "  taken in turn (viewer, then gmt info); medians with their range, the ratio pair by pair."
    echo "  The viewer does more than read (its start, the data set made and drawn, its exit): the"
    echo "  empty viewer (five runs of korvel3d with no file) shows what its start and exit take."
    echo "- peaks: the viewer's own peak plus those of the processes it started (the decoders it keeps"
    echo "  waiting ahead), each process's own, summed (measure_run reads them every 10 ms), medians"
    echo "  of the five; gmt info's own peak."
    echo
    echo '```'
    echo "load average at the start: $(cat /proc/loadavg)"
    "$build/bench/geodata_bench" ${smoke:+--smoke} "$work" 2>/dev/null | grep -v '^Loading'
    echo "load average at the end: $(cat /proc/loadavg)"
    echo '```'
} | tee "$results.tmp"
mv "$results.tmp" "$results"
