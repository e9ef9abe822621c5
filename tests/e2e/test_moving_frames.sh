#!/usr/bin/env bash
# While the view moves, the screen shows each frame as it is drawn, not the
# frame it had at rest: a wide yellow track seen from above is shown where
# the moving view has it, and gone from where it stood, while a real key
# (xdotool) is still held.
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
0 -40 0
0 40 0
GDL
kv_tcl wide="$KV_TMP/wide.gdl" shots="$KV_TMP" <<'TCL'
# The mean column of the yellow pixels on row y of the widget in a shot,
# or -1 when the row has none.
proc yellowColumn {file y} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set geometry ${w}x1+$ox+[expr {$oy + round($y)}]
    set sum 0
    set n 0
    foreach line [split [exec convert $file -crop $geometry +repage -depth 8 txt:-] \n] {
        if {[regexp {^(\d+),0: \((\d+),(\d+),(\d+)} $line -> x r g b] && $r > 128 && $g > 128 && $b < 100} {
            incr sum $x
            incr n
        }
    }
    return [expr {$n ? double($sum) / $n : -1}]
}
kv loadobject $wide
kv posable set Window.main xyzphs 0 0 0 90 0 6
afterRefined 1000 {
    snap $shots/rest.png
    lassign [.glwindow plotPoint world 0 -35 0] ::x0 ::y0
    set at [yellowColumn $shots/rest.png $::y0]
    check track-at-rest [expr {abs($at - $::x0) < 4}] "$at $::x0"
    focus -force .glwindow
    update
    lassign [glOrigin] ox oy
    # Held in the background: the view flies on its idle ticks meanwhile.
    set ::holder [exec xdotool mousemove [expr {$ox + 20}] [expr {$oy + 20}] keydown Left sleep 20 keyup Left &]
    # Once the view has carried the track 40 pixels across, still moving.
    whenTrue {abs([lindex [.glwindow plotPoint world 0 -35 0] 0] - $::x0) > 40} {
        snap $shots/moving.png
        lassign [.glwindow plotPoint world 0 -35 0] x y
        set ::moving [kv posable get Window.main xyzphs]
        # The shot was taken while the view still flew: it moves on after.
        whenTrue {[kv posable get Window.main xyzphs] ne $::moving} [list judge $x $y]
    }
}
# The track in the shot stands about where the view had it (one step of
# the flight either way), far from where it stood at rest.
proc judge {x y} {
    check still-moving [expr {[kv posable get Window.main xyzphs] ne $::moving}]
    set at [yellowColumn $::shots/moving.png $::y0]
    check track-where-the-view-has-it [expr {abs($at - $x) < 15}] "$at $x"
    check track-gone-from-where-it-stood [expr {abs($at - $::x0) > 25}] "$at $::x0"
    catch {exec kill $::holder}
    catch {exec xdotool keyup Left}
    puts DONE
    exit 0
}
TCL
expect_rc 0
expect_checks 4
expect_line DONE
finish
