#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer with float-cast-overflow) into build-fuzz/ and runs each: first
# over its kept regression inputs (fuzz/regressions/<target>/), then fuzzing
# from its seeds (fuzz/seeds/<target>/ and the fixtures of tests/data with the
# reader's extensions) for the given seconds.
#   fuzz/run.sh [seconds per target, default 5] [target...]
# Crashes are written to build-fuzz/crashes/<target>/; a target that crashes
# fails the run.  Exits non-zero when any target failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${KV_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-5}
shift || true
targets=("$@")

# Every target of targets.list in order, and the fixtures under tests/data
# that each reads (by extension).
declare -A extensions=()
listed=()
while read -r name _ exts; do
  listed+=("$name")
  extensions[$name]=$exts
done < <(grep '^[a-z]' "$here/targets.list")
[ ${#targets[@]} -gt 0 ] || targets=("${listed[@]}")
for t in "${targets[@]}"; do
  [ -n "${extensions[$t]+set}" ] || { echo "fuzz/run.sh: no target $t in fuzz/targets.list"; exit 2; }
done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON >/dev/null || exit 1
cmake --build "$build" --target fuzz_all -j"${KV_JOBS:-8}" >/dev/null || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$t"
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  cp -n "$here/seeds/$t"/* "$corpus"/ 2>/dev/null
  for ext in ${extensions[$t]}; do
    find "$root/tests/data" -type f -name "*.$ext" -exec cp -n {} "$corpus"/ \; 2>/dev/null
  done
  flags=(-close_fd_mask=3 -rss_limit_mb=4096 -timeout=20 -max_len=8192)
  if [ -d "$here/regressions/$t" ] && ls "$here/regressions/$t"/* >/dev/null 2>&1; then
    if ! "$bin" "${flags[@]}" "$here/regressions/$t"/* >"$build/$t.regressions.log" 2>&1; then
      echo "fuzz_$t: a kept regression input fails (see $build/$t.regressions.log)"
      status=1
      continue
    fi
  fi
  if "$bin" "${flags[@]}" -max_total_time="$seconds" -artifact_prefix="$crashes/" "$corpus" \
      >"$build/$t.log" 2>&1; then
    echo "fuzz_$t: clean for ${seconds}s ($(grep -o 'cov: [0-9]*' "$build/$t.log" | tail -1))"
  else
    echo "fuzz_$t: FAILED (see $build/$t.log; inputs in $crashes)"
    grep -m3 -E 'ERROR|runtime error|SUMMARY' "$build/$t.log"
    status=1
  fi
done
exit $status
