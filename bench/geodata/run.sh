#!/bin/bash
# Data-set benchmark, run by hand:  bash bench/geodata/run.sh [work dir]
# Builds geodata_bench (a CMake target behind KV_BENCHMARKS), installs
# Debian's gmt when it is missing (as root or through sudo), runs the benchmark under its own Xvfb
# display when none is set, and times "gmt info" on the same columns.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
work=${1:-/tmp/kv_geodata_bench}
. "$root/scripts/lib.sh"
xvfbdir=$(mktemp -d)
trap 'kv_stop_xvfb; rm -rf "$xvfbdir"' EXIT

kv_install_packages gmt || exit 1

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCHMARKS=ON > /dev/null
cmake --build "$build" --target geodata_bench -j8 > /dev/null

[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$xvfbdir" || exit 1
export LIBGL_ALWAYS_SOFTWARE=1
"$build/bench/geodata_bench" "$work" | grep -v '^Loading'
cat "$work/table.txt" > /dev/null
start=$(date +%s.%N)
gmt info "$work/table.txt"
end=$(date +%s.%N)
echo "gmt info table.txt (1000000 records): $(echo "$end - $start" | bc) s"
