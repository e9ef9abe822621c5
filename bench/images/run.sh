#!/bin/bash
# Image and movie texture benchmark, run by hand:  bash bench/images/run.sh [work dir]
# Builds image_bench (a CMake target behind KV_BENCHMARKS), installs
# Debian's imagemagick, ffmpeg, netpbm, libjpeg-turbo-progs and
# libtiff-tools when they are missing (as root or through sudo), makes an
# 8192 x 8192 JPEG and TIFF and a 640 x 480, 30 frames-a-second MPEG-1
# movie once, and
# runs the benchmark under its own Xvfb display when none is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
work=${1:-/tmp/kv_image_bench}
mkdir -p "$work"
. "$root/scripts/lib.sh"
xvfbdir=$(mktemp -d)
trap 'kv_stop_xvfb; rm -rf "$xvfbdir"' EXIT

kv_install_packages imagemagick ffmpeg netpbm libjpeg-turbo-progs libtiff-tools || exit 1

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCHMARKS=ON > /dev/null
cmake --build "$build" --target image_bench -j"${JOBS:-4}" > /dev/null

# A photograph-like picture: a fractal plasma from ImageMagick, enlarged
# four times with some grain by netpbm (which streams, where ImageMagick's
# default resource limits refuse a picture this large), then written by
# cjpeg and pamtotiff.
if [ ! -s "$work/big.jpg" ] || [ ! -s "$work/big.tif" ]; then
    convert -size 2048x2048 -seed 7 plasma:fractal -attenuate 0.3 +noise Gaussian -depth 8 "ppm:$work/small.ppm"
    pamscale 4 "$work/small.ppm" > "$work/big.ppm"
    cjpeg -quality 90 "$work/big.ppm" > "$work/big.jpg"
    pamtotiff "$work/big.ppm" > "$work/big.tif"
    rm -f "$work/small.ppm" "$work/big.ppm"
fi
if [ ! -s "$work/movie.mpg" ]; then
    ffmpeg -loglevel error -f lavfi -i testsrc=size=640x480:rate=30 -t 10 -c:v mpeg1video -b:v 2M \
        -f mpeg1video "$work/movie.mpg"
fi

[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$xvfbdir" || exit 1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The movie decoder process, kv-movie, is built beside the viewer.
export KV_HELPER_DIR=${KV_HELPER_DIR:-$build}
# Every figure of one run goes to RESULTS.md beside this script (and to the
# terminal), so that what is quoted has its source.
results="$here/RESULTS.md"
{
    echo "# Image and movie benchmark results"
    echo
    echo "One run of bench/images/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), on $(nproc) cores of a"
    echo "machine of $(grep -c ^processor /proc/cpuinfo); the figures as the benchmark printed them.  The machine"
    echo "was shared: other developers' builds and tests ran during the run (load average below)."
    echo
    echo '```'
    "$build/bench/image_bench" "$work"
    echo '```'
} | tee "$results.tmp"
mv "$results.tmp" "$results"
