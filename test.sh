#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under an Xvfb display
# of its own: first the normal build, then the build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and last a smoke run of every fuzz target
# (fuzz/run.sh).  Exits non-zero when any test fails.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" "$root/build" || exit 1

# A display of our own, on the first free number from 90.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy

status=0
echo "== tests =="
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)") || status=1
# CTest runs each unit test in a process of its own; the whole binary in a
# random order also proves that no test leans on what another left behind.
echo "== unit tests in one process, shuffled =="
"$root/build/tests/kv_unit" --gtest_shuffle --gtest_brief=1 || status=1

if [ "${KV_SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
  "$root/scripts/setup.sh" "$root/build-asan" -DKV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug || exit 1
  # Mesa's driver leaks inside the process that opens a display; the display
  # tests run without leak detection, the units keep it.
  # LeakSanitizer's tracer can crash at exit while llvmpipe's worker threads
  # are leaving; with no worker threads the units that draw have none.
  (cd "$root/build-asan" && LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$(nproc)" -LE e2e &&
     ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$(nproc)" -L e2e) || status=1
fi
if [ "${KV_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzz targets, a few seconds each =="
  "$root/fuzz/run.sh" "${KV_FUZZ_SECONDS:-5}" || status=1
fi
exit $status
