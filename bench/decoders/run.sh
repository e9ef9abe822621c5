#!/bin/bash
# Decoder process benchmark, run by hand:  bash bench/decoders/run.sh [work dir]
# Builds decoder_bench and kv-decode (CMake option KV_BENCHMARKS), makes a
# 4096 x 4096 GeoTIFF of float heights (gdal_create and gdal_translate), the
# same as an ESRI .hdr labelled grid (.flt), and an 8192 x 8192 JPEG (ImageMagick, netpbm and cjpeg, as the image benchmark
# makes its own; installed when missing, as root or through sudo) once, and
# times opening each in this process and through the decoder process, in
# turn.  The figures go to RESULTS.md beside this.  --smoke instead: the
# smallest files, in a folder removed after (CI: bench/smoke.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
. "$root/scripts/lib.sh"
. "$root/bench/common/lib.sh"
kv_bench_smoke_args "$@"
grid=4096 side=2048
if [ -n "$smoke" ]; then
    work=$(mktemp -d) grid=256 side=128
    trap 'rm -rf "$work"' EXIT
else
    work=${1:-/tmp/kv_decoder_bench}
fi
mkdir -p "$work"

kv_install_packages gdal-bin imagemagick netpbm libjpeg-turbo-progs || exit 1

kv_bench_build "$build" decoder_bench kv-decode kv-decode-unconfined

if [ ! -s "$work/grid.tif" ]; then
    # Heights that vary from cell to cell (a plasma picture's grey levels),
    # as floats in UTM zone 33, uncompressed.
    convert -size ${grid}x$grid -seed 3 plasma:fractal -colorspace gray -depth 16 "$work/plasma.tif"
    gdal_translate -q -ot Float32 -a_srs EPSG:32633 -a_ullr 400000 6100000 $((400000 + 10 * grid)) $((6100000 - 10 * grid)) \
        "$work/plasma.tif" "$work/grid.tif"
    rm -f "$work/plasma.tif"
fi
if [ ! -s "$work/grid.flt" ]; then
    gdal_translate -q -of EHdr "$work/grid.tif" "$work/grid.flt"
fi
if [ ! -s "$work/big.jpg" ]; then
    convert -size ${side}x$side -seed 7 plasma:fractal -attenuate 0.3 +noise Gaussian -depth 8 "ppm:$work/small.ppm"
    pamscale 4 "$work/small.ppm" > "$work/big.ppm"
    cjpeg -quality 90 "$work/big.ppm" > "$work/big.jpg"
    rm -f "$work/small.ppm" "$work/big.ppm"
fi

results=$(kv_bench_results "$here")
{
    echo "# Decoder process benchmark results"
    echo
    echo "One run of bench/decoders/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), on a machine of"
    echo "$(grep -c ^processor /proc/cpuinfo) cores shared with other work; the figures as the benchmark printed"
    echo "them (medians of 15 rounds, each round one open in this process and one through kv-decode;"
    echo "the ratio is taken round by round, its range in brackets).  The second table, what the"
    echo "confinement costs: the same decoder built without it (kv-decode-unconfined), then the decoder"
    echo "as it is, 41 pairs in turn, each open half a second after its decoder was started; medians"
    echo "with their range, the ratio (confined over unconfined) taken pair by pair."
    echo
    echo '```'
    echo "load average at the start: $(cat /proc/loadavg)"
    # The table only: the grid reader's own progress lines go to standard
    # output too.
    "$build/bench/decoder_bench" ${smoke:+--smoke} "$work" "$build/kv-decode" "$build/bench/kv-decode-unconfined" | grep -E '^(\||$)'
    echo "load average at the end: $(cat /proc/loadavg)"
    echo '```'
} | tee "$results.tmp"
mv "$results.tmp" "$results"
