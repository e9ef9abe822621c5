#!/bin/bash
# Start-up benchmark, run by hand:  bash bench/startup/run.sh [work dir]
# (--smoke instead: one pair, in a folder removed after; CI runs it through
# bench/smoke.sh)
# Times the empty viewer against wish with a Togl widget of the viewer's
# size (800 x 600, the same visual), both whole processes started by
# farm-bench in turn, A B A B ...: each starts, reads on its standard input
# "update" (its window mapped on the server and its first frame drawn) and
# "exit 0".  The figures are farm-bench's medians of the pairs, and the
# median of each run's own start-to-mapped milliseconds (the clock read
# just before the program is started, and again in the program once its
# window is mapped).  Runs under its own Xvfb display when none is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KV_BENCH_BUILD:-$root/build-bench}
. "$root/scripts/lib.sh"
. "$root/bench/common/lib.sh"
kv_bench_smoke_args "$@"
[ -n "$smoke" ] && shift
xvfbdir=$(mktemp -d)
# 15 pairs: on a machine shared with builds and tests, 7 gave ratios from
# 1.15 to 1.5 for the same two programs.
runs=15
if [ -n "$smoke" ]; then work=$xvfbdir/work runs=1; else work=${1:-/tmp/kv_startup_bench}; fi
mkdir -p "$work"
trap 'kv_stop_xvfb; rm -rf "$xvfbdir"' EXIT

command -v farm-bench >/dev/null || { kv_say "farm-bench is not on PATH"; exit 1; }
kv_install_packages tk libtogl2 || exit 1
kv_bench_build "$build" korvel3d

[ -n "${DISPLAY:-}" ] || kv_start_xvfb "$xvfbdir" || exit 1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# As a user runs them: Mesa's shader cache on (the tests turn it off), so
# that the viewer's first frame reuses the programs llvmpipe compiled in
# the warm-up run instead of compiling them every time.
unset MESA_SHADER_CACHE_DISABLE

# The viewer as a user starts it: its configuration points at the tree's ui/.
mkdir -p "$work/conf"
echo "set appdir {$root/ui}" >"$work/conf/Korvel3D.conf"
export KORVEL3D=$work/conf
mapped='update
puts "mapped [winfo ismapped .glwindow] [clock microseconds]"
exit 0'
printf '%s\n' "$mapped" >"$work/viewer.tcl"
# wish doing the same: the viewer's own widget line (ui/visualizer.tcl).
printf '%s\n%s\n%s\n' 'package require Togl 2.0' \
    'togl .glwindow -width 800 -height 600 -rgba true -double true -depth true -ident main' \
    'pack .glwindow' "$mapped" >"$work/wish.tcl"
# Each run appends the clock before its start and the program's line.
starter='echo "start $(date +%s%6N)" >>"$1"; exec "$2" <"$3" >>"$1" 2>&1'
rm -f "$work/viewer.log" "$work/wish.log"
report=$work/farm-bench.txt
farm-bench -n "$runs" --warmup 1 --timeout 300 --vs "sh -c '$starter' wish $work/wish.log $(command -v wish) $work/wish.tcl" \
    -- sh -c "$starter" viewer "$work/viewer.log" "$build/korvel3d" "$work/viewer.tcl" | tee "$report"

# The start-to-mapped milliseconds of every run (the warm-up's too) and
# their median; every run must have mapped its window.
to_mapped() {
    awk '/^start /{s=$2} /^mapped /{if ($2 != 1) bad=1; print ($3 - s) / 1000} END{exit bad}' "$1" | sort -n
}
median() { awk '{v[NR]=$1} END{if (NR == 0) exit 1; print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
viewer_ms=$(to_mapped "$work/viewer.log") || { kv_say "the viewer did not map its window"; cat "$work/viewer.log"; exit 1; }
wish_ms=$(to_mapped "$work/wish.log") || { kv_say "wish did not map its window"; cat "$work/wish.log"; exit 1; }
[ "$(grep -c '^mapped 1 ' "$work/viewer.log")" -ge "$runs" ] || { kv_say "a viewer run did not map its window"; exit 1; }
[ "$(grep -c '^mapped 1 ' "$work/wish.log")" -ge "$runs" ] || { kv_say "a wish run did not map its window"; exit 1; }
vm=$(median <<<"$viewer_ms") wm=$(median <<<"$wish_ms")
summary="start to mapped window, median ms: viewer $vm, wish+Togl $wm, ratio $(awk -v a="$vm" -v b="$wm" 'BEGIN{printf "%.2f", a / b}')"
echo "$summary"

# The decoders the viewer keeps waiting ahead of its requests, started once
# its window is up: one more run waits (up to a minute) until two wait, each
# blocked on its request, and reads their memory.
printf '%s\n' 'update
set end [expr {[clock milliseconds] + 60000}]
proc waitingDecoders {} {
    set found {}
    foreach kid [split [exec sh -c "pgrep -P [pid] -x kv-decode || true"] \n] {
        if {$kid eq ""} continue
        set f [open /proc/$kid/wchan]; set wchan [read $f]; close $f
        if {[string match *_read* $wchan]} {lappend found $kid}
    }
    return $found
}
while {[llength [set kids [waitingDecoders]]] < 2 && [clock milliseconds] < $end} {after 20; update}
foreach kid $kids {
    set f [open /proc/$kid/smaps_rollup]; set text [read $f]; close $f
    regexp {Rss:\s+(\d+)} $text -> rss
    regexp {\nPss:\s+(\d+)} $text -> pss
    regexp {Pss_Anon:\s+(\d+)} $text -> anon
    puts "decoder $rss $pss $anon"
}
exit 0' >"$work/decoders.tcl"
"$build/korvel3d" <"$work/decoders.tcl" >"$work/decoders.log" 2>&1 || true
decoders=$(awk '/^decoder /{n++; r+=$2; p+=$3; a+=$4} END{if (n) printf "%d waiting, each %.1f MiB resident, %.1f MiB proportional (%.1f MiB of it private memory)", n, r / n / 1024, p / n / 1024, a / n / 1024; else print "none seen waiting"}' "$work/decoders.log")
echo "decoders ahead: $decoders"

results=$(kv_bench_results "$here")
{
    echo "# Start-up benchmark results"
    echo
    echo "One run of bench/startup/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), on a machine of $(nproc) cores"
    echo "shared with other developers' builds and tests (load average: $(cut -d' ' -f1-3 /proc/loadavg))."
    echo
    echo "A is the empty viewer (build/korvel3d, the tree's ui/), B is wish with a Togl widget of the"
    echo "viewer's size and visual; each maps its window (\"update\") and exits (\"exit 0\"), piped in."
    echo "They ran in turn, A B A B ..., $runs pairs after one warm-up pair.  The viewer's shared"
    echo "libraries: $(ldd "$build/korvel3d" | wc -l) (GDAL's: $(ldd "$build/korvel3d" | grep -c gdal || true));"
    echo "wish's: $(ldd "$(readlink -f "$(command -v wish)")" | wc -l)."
    echo
    echo "- $summary (every run's own clock: started to mapped, warm-up included)"
    echo "- the decoders the viewer keeps ahead of its requests, once its window is up (not in the peaks"
    echo "  below, which are the viewer's own): $decoders"
    echo
    echo "farm-bench's report (start to exit, whole processes, medians of the pairs):"
    echo
    echo '```'
    cat "$report"
    echo '```'
} >"$results"
echo "results in $results"
