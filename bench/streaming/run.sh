#!/bin/bash
# Swath streaming benchmark, run by hand:  bash bench/streaming/run.sh [swaths]
# (--smoke instead: 100 swaths; CI runs it through bench/smoke.sh)
# Builds the viewer and a CORBA client (tests/e2e/sounding_client.cpp), opens
# the demo scene under its own Xvfb display (unless DISPLAY is set), and
# replays a multibeam survey of 400-sounding swaths into a swath stream
# through the scene's interface while the viewer keeps drawing.  Reports the
# rate at which the client's calls were taken and the rate at which the
# swaths reached the stream (its swath count, read through the command link),
# five replays each into a viewer of its own, medians with their range, in
# RESULTS.md beside this script.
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
# The viewer starts in the work folder: the build named whole.
build=$(cd "$build" && pwd)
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
load_start=$(cat /proc/loadavg)
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy

mkdir -p "$work/conf"
cat >"$work/conf/Korvel3D.conf" <<CONF
set appdir [list $root/ui]
set iorFilename [list $work/viewer.ior]
set sceneIorFilename [list $work/scene.ior]
CONF

# stream_once: starts the viewer on the scene, replays the survey into it
# and prints "CALLS_A_SECOND STREAM_A_SECOND": the rate at which the
# client's calls were taken and the rate at which the swaths reached the
# stream; the viewer is ended after.
stream_once() {
  rm -f "$work/scene.ior" "$work/viewer.ior" "$work/stdin"
  mkfifo "$work/stdin"
  (cd "$work" && KORVEL3D="$work/conf" exec "$build/korvel3d" "${scene[@]}" <"$work/stdin" >"$work/out" 2>"$work/err") &
  viewer=$!
  exec 3>"$work/stdin"
  # Its interfaces published (a loaded machine may take a while), then the
  # scene loaded and drawn: the viewer answers through its command link.
  local up=""
  for _ in $(seq 1200); do
    if [ -s "$work/scene.ior" ] && [ -s "$work/viewer.ior" ] &&
      "$build/kvsend" "$work/viewer.ior" 'update; set x 1' >/dev/null 2>&1; then
      up=1
      break
    fi
    kill -0 "$viewer" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$up" ]; then
    echo "the viewer did not publish its interfaces or answer; what it wrote:" >&2
    cat "$work/out" "$work/err" >&2
    return 1
  fi
  [ -n "${KV_BENCH_PERF:-}" ] && { perf record -g -o "$KV_BENCH_PERF" -p "$viewer" >/dev/null 2>&1 & }
  local start end count=0
  start=$(date +%s.%N)
  "$client" "$work/scene.ior" survey "$swaths" >"$work/client.out"
  # The swaths reach the stream on the viewer's own thread; wait for the last.
  for _ in $(seq 600); do
    count=$("$build/kvsend" "$work/viewer.ior" 'set ::n 0
      proc appendObjectInfo {t} {if {[regexp {^Swath count: ([0-9]+)} $t -> c]} {set ::n $c}}
      foreach e [.side.objects get 0 end] {kv explainobject [lindex $e 0]}
      set ::n' 2>/dev/null || echo 0)
    [ "$count" -ge "$swaths" ] && break
    sleep 0.1
  done
  end=$(date +%s.%N)
  printf 'exit 0\n' >&3
  exec 3>&-
  wait "$viewer" || true
  viewer=""
  [ "$count" -ge "$swaths" ] || { echo "only $count of $swaths swaths reached the stream" >&2; return 1; }
  local calls
  calls=$(sed -n 's/.*: \([0-9.]*\) swaths a second.*/\1/p' "$work/client.out")
  awk -v c="$calls" -v n="$count" -v s="$start" -v e="$end" 'BEGIN { printf "%s %.0f\n", c, n / (e - s) }'
}

# Five replays, each into a viewer of its own (a smoke run: one).
rounds=5
[ -n "$smoke" ] && rounds=1
: >"$work/rates"
for _ in $(seq "$rounds"); do stream_once >>"$work/rates" || exit 1; done
results=$(kv_bench_results "$here")
load_end=$(cat /proc/loadavg)
{
  echo "# Swath streaming benchmark results"
  echo
  echo "One run of bench/streaming/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), on $(nproc) cores of a"
  echo "machine of $(grep -c ^processor /proc/cpuinfo), shared with other developers' builds and tests"
  echo "(load averages below), on Mesa's software renderer."
  echo
  echo "How each figure was measured: a CORBA client replays a multibeam survey of $swaths swaths of"
  echo "400 soundings into a swath stream through the scene's interface while the viewer draws the"
  echo "demo scene; \"calls taken\" is the client's own rate (its swaths over the seconds of its calls),"
  echo "\"reached the stream\" the swaths the stream holds (read through the command link) over the"
  echo "seconds from the client's start until the last arrived.  $rounds replays, each into a viewer"
  echo "started for it; medians with their range.  No peer: no tool a user would pick takes swaths"
  echo "through this interface."
  echo
  echo '```'
  echo "load average at the start: $load_start"
  echo "| swaths | calls taken (swaths a second) | reached the stream (swaths a second) |"
  echo "|---|---|---|"
  sort -n -k1,1 "$work/rates" | awk '{ c[NR] = $1 } END { n = NR; printf "%s", (n % 2 ? c[(n + 1) / 2] : (c[n / 2] + c[n / 2 + 1]) / 2) " (" c[1] "-" c[n] ") |" }' |
    sed "s/^/| $swaths | /"
  sort -n -k2,2 "$work/rates" | awk '{ c[NR] = $2 } END { n = NR; printf " %s\n", (n % 2 ? c[(n + 1) / 2] : (c[n / 2] + c[n / 2 + 1]) / 2) " (" c[1] "-" c[n] ") |" }'
  echo "load average at the end: $load_end"
  echo '```'
} | tee "$results.tmp"
mv "$results.tmp" "$results"
