#!/bin/bash
# GUTM terrain benchmark, run by hand:  bash bench/terrain/run.sh [work dir] [sizes...]
# Builds the program's library, links gutm_bench against it, installs GDAL's
# command-line tools (Debian's gdal-bin) when they are missing, and runs the
# benchmark under its own Xvfb display when none is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
work=${1:-/tmp/kv_terrain_bench}
shift || true

if ! command -v gdal_translate > /dev/null; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq gdal-bin > /dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target kvcore -j"$(nproc)" > /dev/null
# Link the way the program is linked: its own link line with the bench's
# object in place of the entry point.
link=$(cat "$build/CMakeFiles/korvel3d.dir/link.txt")
c++ -O2 -std=c++17 -I"$root" -I"$build/idl" $(pkg-config --cflags tcl 2>/dev/null || echo -I/usr/include/tcl) \
    -c "$here/gutm_bench.cpp" -o "$build/gutm_bench.o"
link=${link//CMakeFiles\/korvel3d.dir\/shell\/main.cpp.o/$build/gutm_bench.o}
link=${link/-o korvel3d/-o $build/gutm_bench}
(cd "$build" && eval "$link")

if [ -z "${DISPLAY:-}" ]; then
    display=${KV_BENCH_DISPLAY:-:97}
    Xvfb "$display" -screen 0 1280x1024x24 > /dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb' EXIT
    export DISPLAY=$display
    sleep 1
fi
"$build/gutm_bench" "$work" "$@"
