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
    # Xvfb picks a free display itself: other displays share the machine.
    displayfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$displayfile" > /dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb; rm -f "$displayfile"' EXIT
    for _ in $(seq 100); do
        [ -s "$displayfile" ] && break
        sleep 0.1
    done
    [ -s "$displayfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(head -n 1 "$displayfile")
fi
export LIBGL_ALWAYS_SOFTWARE=1
"$build/bench/geodata_bench" "$work" | grep -v '^Loading'
cat "$work/table.txt" > /dev/null
start=$(date +%s.%N)
gmt info "$work/table.txt"
end=$(date +%s.%N)
echo "gmt info table.txt (1000000 records): $(echo "$end - $start" | bc) s"
