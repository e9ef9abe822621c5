#!/bin/bash
# Data-set benchmark, run by hand:  bash bench/geodata/run.sh [work dir]
# (--smoke instead: ten thousand records once, in a folder removed after;
# CI runs it through bench/smoke.sh)
# Builds geodata_bench (a CMake target behind KV_BENCHMARKS), installs
# Debian's gmt when it is missing (as root or through sudo), runs the benchmark under its own Xvfb
# display when none is set, and times "gmt info" on the same columns.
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

kv_bench_build "$build" geodata_bench

[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$xvfbdir" || exit 1
export LIBGL_ALWAYS_SOFTWARE=1
"$build/bench/geodata_bench" ${smoke:+--smoke} "$work" | grep -v '^Loading'
cat "$work/table.txt" > /dev/null
start=$(date +%s.%N)
gmt info "$work/table.txt"
end=$(date +%s.%N)
echo "gmt info table.txt ($(wc -l <"$work/table.txt") records): $(echo "$end - $start" | bc) s"
