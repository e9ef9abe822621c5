#!/usr/bin/env bash
# The software cursor through the running viewer: with oneEyedFlag 1 the
# arrow is drawn where the pointer moves, and the pixels it covered come
# back when it moves on; with the flag 0 nothing is drawn.
. "$(dirname "$0")/lib.sh"
kv_use_conf
shot="$KV_TMP/shot"

kv_tcl shot="$shot" <<'TCL'
.glwindow bgcolor #4080c0
set widgetVisible -1
afterRefined 500 {
    .glwindow motion 100 100 0 0
    snap $shot-off.png
    lassign [regionMean $shot-off.png 101 104 6 8] r g b
    check flag-off-untouched [expr {[near $r 0.251] && [near $g 0.502] && [near $b 0.753]}] "$r $g $b"
    set oneEyedFlag 1
    .glwindow motion 100 100 0 0
    snap $shot-first.png
    # The arrow's white fill a few pixels inside its tip.
    set fill [brightFraction $shot-first.png 102 108 3 4]
    check arrow-drawn [expr {$fill > 0.9}] $fill
    .glwindow motion 300 250 0 0
    snap $shot-moved.png
    lassign [regionMean $shot-moved.png 100 100 16 24] r g b
    check restored [expr {[near $r 0.251] && [near $g 0.502] && [near $b 0.753]}] "$r $g $b"
    set fill [brightFraction $shot-moved.png 302 258 3 4]
    check arrow-moved [expr {$fill > 0.9}] $fill
    .glwindow motion 300 250 0 -1
    snap $shot-left.png
    lassign [regionMean $shot-left.png 300 250 16 24] r g b
    check leave-removes [expr {[near $r 0.251] && [near $g 0.502] && [near $b 0.753]}] "$r $g $b"
    puts DONE
    exit 0
}
TCL
expect_done 5
finish
