#!/usr/bin/env bash
# Each object draws from the state the window set up, whatever the objects
# before it changed: a track drawn 12 pixels wide comes first in the scene,
# and the sample arrow drawn after it keeps its one-pixel lines on the
# screen.
. "$(dirname "$0")/lib.sh"
kv_use_conf
cat >"$KV_TMP/wide.gdl" <<'GDL'
BEGIN DATA_LINES 1.0
N_RECORDS 1
XYZ
COLOR CONSTANT CODE Y
SIZE CONSTANT 12
LINE ON
TUBE OFF
LOCAL_ORIGIN 0 0 0
NEW 2
-60 -40 0
-60 40 0
GDL
kv_tcl wide="$KV_TMP/wide.gdl" shot="$KV_TMP/shot.png" <<'TCL'
# The number of bright pixels on a line of n pixels from (x, y) of the
# widget, across (dx dy = 0 1) or along (1 0).
proc brightRun {file x y dx dy n} {
    lassign [glOrigin] ox oy
    set w [expr {$dx ? $n : 1}]
    set h [expr {$dy ? $n : 1}]
    set geometry ${w}x${h}+[expr {$ox + $x}]+[expr {$oy + $y}]
    return [exec convert $file -crop $geometry +repage -colorspace Gray -threshold 50% -format {%[fx:int(mean*w*h+0.5)]} info:]
}
kv loadobject $wide
kv newobject SampleObject arrow 20 30 0
kv posable set Window.main xyzphs 0 0 0 90 0 6
afterRefined 1000 {
    snap $shot
    lassign [.glwindow plotPoint world 20 30 0] cx cy
    set cx [expr {round($cx)}]
    set cy [expr {round($cy)}]
    # The arrow's shaft runs 26 pixels either way of its centre, across or
    # along the screen as its heading has it: one of these two cuts, 15
    # pixels off the centre, crosses it.
    set across [brightRun $shot [expr {$cx - 15}] [expr {$cy - 20}] 0 1 41]
    set along [brightRun $shot [expr {$cx - 20}] [expr {$cy + 15}] 1 0 41]
    set width [expr {max($across, $along)}]
    check arrow-drawn [expr {$width >= 1}] "$across $along"
    check arrow-thin [expr {$width <= 3}] "$across $along"
    # The wide track itself is as wide as it was asked to be.
    lassign [.glwindow plotPoint world -60 30 0] lx ly
    set track [brightRun $shot [expr {round($lx) - 20}] [expr {round($ly)}] 1 0 41]
    check track-wide [expr {$track >= 10 && $track <= 14}] $track
    puts DONE
    exit 0
}
TCL
expect_done 3
finish
