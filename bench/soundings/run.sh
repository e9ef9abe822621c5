#!/bin/bash
# Builds the sounding benchmark (a CMake target behind KV_BENCHMARKS) and
# runs it, writing the report to RESULTS.md beside this script.  Installs
# Debian's gmt first when it is missing (needs root).  Run by hand:
#   bench/soundings/run.sh            # 1, 4 and 16 million soundings, 2 m cells
#   bench/soundings/run.sh --cell 1 1 # options and sizes go to the program
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ -n "${BENCH_BUILD:-}" ]; then
    build=$BENCH_BUILD
else
    build=$(mktemp -d)
    trap 'rm -rf "$build"' EXIT
fi

if ! command -v gmt >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "run.sh: gmt is missing; install it with: apt-get install -y gmt" >&2
        exit 1
    fi
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q gmt
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCHMARKS=ON > /dev/null
cmake --build "$build" --target bench_soundings -j"$(nproc)" > /dev/null

{
    "$build/bench/bench_soundings" "$@"
    echo
    echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)," \
         "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); $(gmt --version | sed 's/^/GMT /')."
} | tee "$here/RESULTS.md"
