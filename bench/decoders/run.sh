#!/bin/bash
# Decoder process benchmark, run by hand:  bash bench/decoders/run.sh [work dir]
# Builds decoder_bench and kv-decode (CMake option KV_BENCHMARKS), makes a
# 4096 x 4096 GeoTIFF of float heights (gdal_create and gdal_translate), the
# same as an ESRI .hdr labelled grid (.flt), and an 8192 x 8192 JPEG (ImageMagick, netpbm and cjpeg, as the image benchmark
# makes its own; installed when missing, as root or through sudo) once, and
# times opening each in this process and through the decoder process, in
# turn.  The figures go to RESULTS.md beside this.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
work=${1:-/tmp/kv_decoder_bench}
mkdir -p "$work"
. "$root/scripts/lib.sh"

kv_install_packages gdal-bin imagemagick netpbm libjpeg-turbo-progs || exit 1

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCHMARKS=ON > /dev/null
cmake --build "$build" --target decoder_bench kv-decode kv-decode-unconfined -j"${JOBS:-4}" > /dev/null

if [ ! -s "$work/grid.tif" ]; then
    # Heights that vary from cell to cell (a plasma picture's grey levels),
    # as floats in UTM zone 33, uncompressed.
    convert -size 4096x4096 -seed 3 plasma:fractal -colorspace gray -depth 16 "$work/plasma.tif"
    gdal_translate -q -ot Float32 -a_srs EPSG:32633 -a_ullr 400000 6100000 440960 6059040 \
        "$work/plasma.tif" "$work/grid.tif"
    rm -f "$work/plasma.tif"
fi
if [ ! -s "$work/grid.flt" ]; then
    gdal_translate -q -of EHdr "$work/grid.tif" "$work/grid.flt"
fi
if [ ! -s "$work/big.jpg" ]; then
    convert -size 2048x2048 -seed 7 plasma:fractal -attenuate 0.3 +noise Gaussian -depth 8 "ppm:$work/small.ppm"
    pamscale 4 "$work/small.ppm" > "$work/big.ppm"
    cjpeg -quality 90 "$work/big.ppm" > "$work/big.jpg"
    rm -f "$work/small.ppm" "$work/big.ppm"
fi

results="$here/RESULTS.md"
{
    echo "# Decoder process benchmark results"
    echo
    echo "One run of bench/decoders/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), on a machine of"
    echo "$(grep -c ^processor /proc/cpuinfo) cores shared with other work; the figures as the benchmark printed"
    echo "them (medians of 15 rounds, each round one open in this process and one through kv-decode)."
    echo
    echo '```'
    echo "load average at the start: $(cat /proc/loadavg)"
    # The table only: the grid reader's own progress lines go to standard
    # output too.
    "$build/bench/decoder_bench" "$work" "$build/kv-decode" "$build/bench/kv-decode-unconfined" | grep -E '^(\||$)'
    echo '```'
} | tee "$results.tmp"
mv "$results.tmp" "$results"
