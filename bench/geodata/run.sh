#!/bin/bash
# Data-set benchmark, run by hand:  bash bench/geodata/run.sh [work dir]
# Builds geodata_bench (a CMake target behind KV_BENCHMARKS), installs
# Debian's gmt when it is missing, runs the benchmark under its own Xvfb
# display when none is set, and times "gmt info" on the same columns.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
work=${1:-/tmp/kv_geodata_bench}

if ! command -v gmt > /dev/null; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq gmt > /dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCHMARKS=ON > /dev/null
cmake --build "$build" --target geodata_bench -j8 > /dev/null

if [ -z "${DISPLAY:-}" ]; then
    display=${KV_BENCH_DISPLAY:-:98}
    Xvfb "$display" -screen 0 1280x1024x24 > /dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb' EXIT
    export DISPLAY=$display
    sleep 1
fi
export LIBGL_ALWAYS_SOFTWARE=1
"$build/bench/geodata_bench" "$work" | grep -v '^Loading'
cat "$work/table.txt" > /dev/null
start=$(date +%s.%N)
gmt info "$work/table.txt"
end=$(date +%s.%N)
echo "gmt info table.txt (1000000 records): $(echo "$end - $start" | bc) s"
