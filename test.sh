#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under an Xvfb display
# of its own: first the normal build (its units a second time in one
# process, shuffled, on a clock that reads a minute from boot; then every
# benchmark built and run once at its smallest case, bench/smoke.sh), then the
# build with AddressSanitizer and UndefinedBehaviorSanitizer (and the
# running viewer of that build under random commands, fuzz/viewer_fuzz.py),
# and last a smoke run of every fuzz target (fuzz/run.sh).  Exits non-zero when any test fails.  A leading -j N (or
# JOBS=N in the environment) bounds the builds' jobs and the tests run at
# once; by default every core is used.  A test that skips counts as failed:
# the set-up installs everything the tests need.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
case "${1:-}" in
  -j) export JOBS=${2:?-j needs a number of jobs}; shift 2 ;;
  -j[0-9]*) export JOBS=${1#-j}; shift ;;
esac
jobs=${JOBS:-$(nproc)}
. "$root/scripts/lib.sh"
"$root/scripts/setup.sh" "$root/build" || { kv_say "the set-up failed (its reason is above); no test ran"; exit 1; }

# A display of our own, on a number Xvfb finds free (a unit that connects
# while Xvfb starts over would skip its drawing: it does not start over).
work=$(mktemp -d)
trap 'kv_stop_xvfb; rm -rf "$work"' EXIT
kv_start_xvfb "$work" || { kv_say "the tests need a display; no test ran"; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
# Mesa would keep compiled shaders under the home directory, and a thread
# of its own for writing them.
export MESA_SHADER_CACHE_DISABLE=true

# Tests write only into their own temporary folders: what is untracked in
# the source tree now (build folders aside) is noted, and so is each build's
# folder that the tests start in, to be compared after the tests.
untracked() {
  git -C "$root" status --porcelain --untracked-files=all --ignored=matching 2>/dev/null |
    grep -v -E '^!! build(-[^/]*)?/$' | sort
}
untracked_before=$(untracked)
# untouched DIR WHAT: fails (with the list) when DIR holds anything.
untouched() {
  local left
  left=$(find "$1" -mindepth 1 2>/dev/null)
  [ -z "$left" ] && return 0
  echo "$2 left files in the folder the tests start in ($1):"
  echo "$left" | sed 's/^/  /'
  return 1
}

# ctest_round DIR ARGS...: runs ctest ARGS in DIR; fails when a test failed
# or was skipped (the set-up installs everything the tests need, so a test
# that skips hides what it guards).
ctest_round() {
  local dir=$1 log rc=0 skipped
  shift
  log="$work/ctest.log"
  (cd "$dir" && ctest "$@" 2>&1) | tee "$log" || rc=1
  skipped=$(grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" | sed 's/^[[:space:]]*/  /')
  if [ -n "$skipped" ]; then
    kv_say "these tests skipped; the set-up installs what they need, so a skip is a fault (its reason is in the test's output above):"
    echo "$skipped" >&2
    rc=1
  fi
  return $rc
}

status=0
echo "== tests =="
ctest_round "$root/build" --output-on-failure -j"$jobs" || status=1
# CTest runs each unit test in a process of its own; the whole binary in a
# random order also proves that no test leans on what another left behind.
# The order's seed is said, so that an order that fails can be run again
# (KV_SHUFFLE_SEED=N chooses it).  This round runs on a fresh clock: its
# monotonic clock reads about a minute, as on a machine booted a minute
# ago, so that a test that needs the machine up for longer fails here too.
seed=${KV_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
echo "== unit tests in one process, shuffled (seed $seed), on a clock a minute from boot =="
(cd "$root/build/tests/test-cwd" &&
  kv_fresh_clock ../kv_unit --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1) || status=1
untouched "$root/build/tests/test-cwd" "The tests" || status=1
if [ "${KV_SKIP_BENCH:-0}" != 1 ]; then
  # Every benchmark built and run once at its smallest case: one that stops
  # building or running fails here, not when its figures are wanted (the
  # normal build is configured again with KV_BENCHMARKS=ON for it).
  echo "== the benchmarks, each built and run once at its smallest case =="
  JOBS=$jobs "$root/bench/smoke.sh" "$root/build" || status=1
fi

if [ "${KV_SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
  "$root/scripts/setup.sh" "$root/build-asan" -DKV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug ||
    { kv_say "the sanitizer build failed (its reason is above); its tests did not run"; exit 1; }
  # Mesa's driver leaks inside the process that opens a display; the display
  # tests run without leak detection, the units keep it.
  # LeakSanitizer's tracer can crash at exit while threads are leaving: the
  # units end every thread before they exit (tests/unit/Threads_env.cpp),
  # llvmpipe draws without worker threads, and the shader cache (above) is
  # off, so there is no cache thread either; the unit binary keeps the
  # tracer off the dynamic TLS blocks it misreads
  # (tests/unit/SanitizerDefaults_env.cpp).  The leak check names each
  # thread it stops and the ranges it scans (log_threads), on the error
  # stream that CTest shows only for a failed test, so that a tracer crash
  # says which range its address lies in.
  LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}log_threads=1 \
    ctest_round "$root/build-asan" --output-on-failure -j"$jobs" -LE e2e &&
    ASAN_OPTIONS=detect_leaks=0 ctest_round "$root/build-asan" --output-on-failure -j"$jobs" -L e2e || status=1
  untouched "$root/build-asan/tests/test-cwd" "The sanitizer tests" || status=1
  if [ "${KV_SKIP_VIEWER_FUZZ:-0}" != 1 ]; then
    # Random kv and widget sub-commands into the running sanitizer viewer:
    # the same batches from a fixed seed each run (KV_VIEWER_FUZZ_SEED picks
    # another), for at most KV_VIEWER_FUZZ_SECONDS.
    echo "== the viewer under random commands =="
    /usr/bin/python3 "$root/fuzz/viewer_fuzz.py" --viewer "$root/build-asan/korvel3d" \
      --batches "${KV_VIEWER_FUZZ_BATCHES:-25}" --seconds "${KV_VIEWER_FUZZ_SECONDS:-60}" \
      --seed "${KV_VIEWER_FUZZ_SEED:-1}" || status=1
  fi
fi
if [ "${KV_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzz targets, a few seconds each =="
  KV_JOBS=${KV_JOBS:-$jobs} "$root/fuzz/run.sh" "${KV_FUZZ_SECONDS:-5}" || status=1
fi
untracked_after=$(untracked)
written=$(comm -13 <(echo "$untracked_before") <(echo "$untracked_after"))
if [ -n "$written" ]; then
  echo "The tests left files in the source tree:"
  echo "$written" | sed 's/^/  /'
  status=1
fi
exit $status
