#!/bin/bash
# Image and movie texture benchmark, run by hand:  bash bench/images/run.sh [work dir]
# (--smoke instead: 512 x 512 pictures and a movie of a second, once, in a
# folder removed after; CI runs it through bench/smoke.sh)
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
. "$root/scripts/lib.sh"
. "$root/bench/common/lib.sh"
kv_bench_smoke_args "$@"
xvfbdir=$(mktemp -d)
side=2048 seconds=10
if [ -n "$smoke" ]; then work=$xvfbdir/work side=128 seconds=1; else work=${1:-/tmp/kv_image_bench}; fi
mkdir -p "$work"
trap 'kv_stop_xvfb; rm -rf "$xvfbdir"' EXIT

kv_install_packages imagemagick ffmpeg netpbm libjpeg-turbo-progs libtiff-tools || exit 1

kv_bench_build "$build" image_bench

# A photograph-like picture: a fractal plasma from ImageMagick, enlarged
# four times with some grain by netpbm (which streams, where ImageMagick's
# default resource limits refuse a picture this large), then written by
# cjpeg and pamtotiff.
if [ ! -s "$work/big.jpg" ] || [ ! -s "$work/big.tif" ]; then
    convert -size ${side}x$side -seed 7 plasma:fractal -attenuate 0.3 +noise Gaussian -depth 8 "ppm:$work/small.ppm"
    pamscale 4 "$work/small.ppm" > "$work/big.ppm"
    cjpeg -quality 90 "$work/big.ppm" > "$work/big.jpg"
    pamtotiff "$work/big.ppm" > "$work/big.tif"
    rm -f "$work/small.ppm" "$work/big.ppm"
fi
if [ ! -s "$work/movie.mpg" ]; then
    ffmpeg -loglevel error -f lavfi -i testsrc=size=640x480:rate=30 -t "$seconds" -c:v mpeg1video -b:v 2M \
        -f mpeg1video "$work/movie.mpg"
fi

[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$xvfbdir" || exit 1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The movie decoder process, kv-movie, is built beside the viewer.
export KV_HELPER_DIR=${KV_HELPER_DIR:-$build}
# Every figure of one run goes to RESULTS.md beside this script (and to the
# terminal), so that what is quoted has its source.
results=$(kv_bench_results "$here")
{
    echo "# Image and movie benchmark results"
    echo
    echo "One run of bench/images/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), on $(nproc) cores of a"
    echo "machine of $(grep -c ^processor /proc/cpuinfo); the figures as the benchmark printed them.  The machine"
    echo "was shared: other developers' builds and tests ran during the run (load average below); the"
    echo "pairs taken in turn are what keeps the ratios fair."
    echo
    echo "How each figure was measured:"
    echo
    echo "- viewer showing it: korvel3d -f on a texture screen of the picture (start, the picture read by"
    echo "  kv-decode and made a texture with every mipmap level, the first frame drawn, exit), a whole"
    echo "  process started through measure_run; peer: djpeg (JPEG) or tifftopnm (TIFF) decoding the same"
    echo "  file, output discarded, a whole process through measure_run too.  Five pairs, viewer then peer;"
    echo "  the figures are medians with their range, the ratio taken pair by pair.  The viewer does more"
    echo "  than decode (the texture and its mipmaps, on Mesa's software renderer): the empty viewer (five"
    echo "  runs of korvel3d with no file) shows what its start and exit take."
    echo "- as a texture in this process: the texture load (decode, fit, every level uploaded) in the"
    echo "  benchmark's own 800 x 600 GLUT window, median and range of five; the renderer's store"
    echo "  alone: the same window making a texture of that side with every level from texels in"
    echo "  memory, no decode (the least a picture of that size takes on this renderer), five runs."
    echo "- memory: one child process for each picture and reader (see README.md)."
    echo "- movie: one play of the whole movie."
    echo
    echo '```'
    "$build/bench/image_bench" "$work"
    echo '```'
} | tee "$results.tmp"
mv "$results.tmp" "$results"
