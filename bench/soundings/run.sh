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
cmake --build "$build" --target bench_soundings -j"${JOBS:-4}" > /dev/null  # a shared machine

# The frame figures draw in an off-screen GLX context on Mesa's software
# renderer, the renderer the figures are stated for; without a display an
# Xvfb of our own is started (it picks a free display number).
export LIBGL_ALWAYS_SOFTWARE=1
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    displayFile=$(mktemp)
    Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp 7>"$displayFile" 2>/dev/null &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null; rm -f "$displayFile"; [ -z "${BENCH_BUILD:-}" ] && rm -rf "$build"' EXIT
    for _ in $(seq 50); do [ -s "$displayFile" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$displayFile")"
fi

{
    "$build/bench/bench_soundings" "$@"
    echo
    echo "The machine was shared: other developers' builds and tests ran during the run (see the load average above)."
    echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)," \
         "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); $(gmt --version | sed 's/^/GMT /')."
} | tee "$here/RESULTS.md"
