#!/bin/bash
# GUTM terrain and resampling benchmarks, run by hand:  bash bench/terrain/run.sh [work dir] [sizes...]
# (--smoke instead: the smallest case of each, once, reported in a folder
# that is removed after; CI runs it through bench/smoke.sh)
# Builds gutm_bench (a CMake target behind KV_BENCHMARKS), installs GDAL's
# command-line tools (Debian's gdal-bin) when they are missing (as root or
# through sudo), and runs the benchmark under its own Xvfb display when none
# is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
. "$root/scripts/lib.sh"
. "$root/bench/common/lib.sh"
kv_bench_smoke_args "$@"
xvfbdir=$(mktemp -d)
if [ -n "$smoke" ]; then
    # The smallest case of each part, in a folder of its own.
    shift
    work=$xvfbdir/work
    mkdir -p "$work"
    set -- 64
    KV_FULL_SIZES=128 KV_GDAL_SIZES=256
else
    work=${1:-/tmp/kv_terrain_bench}
    shift || true
fi
trap 'kv_stop_xvfb; rm -rf "$xvfbdir"' EXIT

kv_install_packages gdal-bin || exit 1

kv_bench_build "$build" gutm_bench resample_bench gdal_grid_bench kv-decode

# The viewer reads GDAL's files in the decoder process, kv-decode, built
# beside it.
export KV_HELPER_DIR=${KV_HELPER_DIR:-$build}
[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$xvfbdir" || exit 1
# Every figure of one run goes to RESULTS.md beside this script (and to the
# terminal), so that what is quoted has its source.
results=$(kv_bench_results "$here")
{
    echo "# Terrain benchmark results"
    echo
    echo "One run of bench/terrain/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), on $(nproc) cores of a"
    echo "machine of $(grep -c ^processor /proc/cpuinfo); the figures as the benchmarks printed them.  The machine"
    echo "was shared: other developers' builds and tests ran during the run (load averages below); the"
    echo "runs taken in turn are what keeps the ratios fair."
    echo
    echo "How each figure was measured:"
    echo
    echo "- viewer -f FILE: korvel3d opening the grid as a user does, to its first frame and exit, a whole"
    echo "  process started through measure_run; gdal_translate -of ENVI on the same heights (the ASCII grid"
    echo "  and a float32 GeoTIFF made from it; the GeoTIFF grids of the last table), a whole process through"
    echo "  measure_run too.  Five rounds taken in turn (viewer, then each gdal_translate); medians with their"
    echo "  range, each ratio taken within a round."
    echo "- memory (last table): the viewer's peak is its own process's (wait4's figure); \"with its"
    echo "  decoders\" adds the peak of every process it started (the decoders it keeps waiting ahead),"
    echo "  each process's own peak read from /proc every 10 ms by measure_run, summed, so pages they"
    echo "  share count in each; gdal_translate's is its own; medians of the five rounds, the ratio"
    echo "  taken within a round."
    echo "- resampling: the viewer's conversion-grid resampling (alone, into memory) and GDAL's warper"
    echo "  (GDALWarp, the library under gdalwarp, -of MEM) both in the benchmark's process, five"
    echo "  rounds taken in turn with the whole GUTM load; medians with their range, each ratio taken"
    echo "  within a round."
    echo "- GUTM load in this process, frames, view jump, full detail: in the benchmark's own process"
    echo "  and 800 x 600 GLUT window (medians as said beside each; no peer for the view jump and full"
    echo "  detail: no tool a user would pick does that work)."
    echo "- loader (last table): the benchmark's own child reading the GeoTIFF as the viewer does and"
    echo "  drawing a first frame, for the memory a node and where the time goes; median of three."
    echo
    echo '```'
    "$build/bench/gutm_bench" ${smoke:+--smoke} "$work" "$@"
    # Conversion-grid resampling beside GDAL's warper (-multi) on the same
    # grid, both in this process; KV_BENCH_SINGLE=1 times one thread of
    # each too.
    "$build/bench/resample_bench" ${smoke:+--smoke} "$work/resample" ${KV_BENCH_SINGLE:+single}
    echo '```'
    echo
    echo "Full detail after a view jump, 2048^2 to 16384^2 (grids in memory; no peer: see README.md):"
    echo
    echo '```'
    "$build/bench/gutm_bench" ${smoke:+--smoke} --full-detail "$work" ${KV_FULL_SIZES:-2048 4096 8192 16384}
    echo '```'
    echo
    echo "GeoTIFF grids opened as whole processes beside gdal_translate -of ENVI:"
    echo
    echo '```'
    "$build/bench/gdal_grid_bench" "$work" ${KV_GDAL_SIZES:-2048 4096 8192 16384}
    echo "load average at the end: $(cat /proc/loadavg)"
    echo '```'
} | tee "$results.tmp"
mv "$results.tmp" "$results"
