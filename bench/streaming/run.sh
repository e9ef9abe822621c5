#!/bin/bash
# Swath streaming benchmark, run by hand:  bash bench/streaming/run.sh [swaths]
# (--smoke instead: 100 swaths; CI runs it through bench/smoke.sh)
# Builds the viewer and a CORBA client (tests/e2e/sounding_client.cpp), opens
# the demo scene under its own Xvfb display (unless DISPLAY is set), and
# replays a multibeam survey of 400-sounding swaths into a swath stream
# through the scene's interface while the viewer keeps drawing.  Reports the
# rate at which the client's calls were taken and the rate at which the
# swaths reached the stream (its swath count, read through the command link).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
work=$(mktemp -d)
. "$root/scripts/lib.sh"
. "$root/bench/common/lib.sh"
kv_bench_smoke_args "$@"
if [ -n "$smoke" ]; then swaths=100; else swaths=${1:-20000}; fi
trap 'kill ${viewer:-} 2>/dev/null || true; kv_stop_xvfb; rm -rf "$work"' EXIT

kv_bench_build "$build" korvel3d kvsend
client="$work/sounding_client"
g++ -std=c++17 -O2 -w -I"$build/idl" "$root/tests/e2e/sounding_client.cpp" "$build/idl/TERN_LABSK.cc" \
  $(pkg-config --cflags --libs omniORB4) -o "$client"
# The demo scene draws beside the stream; a smoke run streams into an empty
# scene and writes nothing into the tree.
scene=()
if [ -z "$smoke" ]; then
  [ -f "$root/data/seafloor.gutm" ] || (cd "$root/data" && /usr/bin/python3 make_seafloor.py >/dev/null)
  scene=(-f "$root/data/demo.zeb")
fi

[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$work" || exit 1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy

mkdir -p "$work/conf"
cat >"$work/conf/Korvel3D.conf" <<CONF
set appdir [list $root/ui]
set iorFilename [list $work/viewer.ior]
set sceneIorFilename [list $work/scene.ior]
CONF
mkfifo "$work/stdin"
(cd "$work" && KORVEL3D="$work/conf" exec "$build/korvel3d" "${scene[@]}" <"$work/stdin" >"$work/out" 2>"$work/err") &
viewer=$!
exec 3>"$work/stdin"
for _ in $(seq 300); do [ -s "$work/scene.ior" ] && [ -s "$work/viewer.ior" ] && break; sleep 0.1; done
sleep 2  # the demo scene loaded and drawn

[ -n "${KV_BENCH_PERF:-}" ] && { perf record -g -o "$KV_BENCH_PERF" -p "$(pgrep -n -f "$build/korvel3d")" >/dev/null 2>&1 & perfpid=$!; }
start=$(date +%s.%N)
"$client" "$work/scene.ior" survey "$swaths" | tee "$work/client.out"
# The swaths reach the stream on the viewer's own thread; wait for the last.
count=0
for _ in $(seq 600); do
  count=$("$build/kvsend" "$work/viewer.ior" 'set ::n 0
    proc appendObjectInfo {t} {if {[regexp {^Swath count: ([0-9]+)} $t -> c]} {set ::n $c}}
    foreach e [.side.objects get 0 end] {kv explainobject [lindex $e 0]}
    set ::n' 2>/dev/null || echo 0)
  [ "$count" -ge "$swaths" ] && break
  sleep 0.1
done
end=$(date +%s.%N)
awk -v n="$count" -v s="$start" -v e="$end" 'BEGIN { printf "%d swaths in the stream after %.2f s: %.0f swaths a second\n", n, e - s, n / (e - s) }'
printf 'exit 0\n' >&3
wait "$viewer" || true
