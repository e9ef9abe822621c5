#!/usr/bin/env bash
# The direction indicator's pitch ring takes a button-1 press on its band
# and a few pixels beyond it (the drag then tilts the view), and not one
# far from it: presses with the real pointer (xdotool) at the band's far and
# near sides and at offsets from its edges.
. "$(dirname "$0")/lib.sh"
kv_use_conf
kv_tcl shot="$KV_TMP/ring.png" <<'TCL'
source [file join $::env(KV_ROOT) tests e2e pointer.tcl]
proc pitch {} {return [lindex [kv posable get Window.main p] 0]}
# The ring's band pixels in the widget's upper half (khaki: red and green
# alike, blue a little lower), as a dictionary column -> rows.
proc bandPixels {file} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [expr {[winfo height .glwindow] / 2}]
    set band [dict create]
    foreach line [split [exec convert $file -crop ${w}x${h}+$ox+$oy +repage -depth 8 txt:-] \n] {
        if {![regexp {^(\d+),(\d+): \((\d+),(\d+),(\d+)} $line -> x y r g b]} continue
        if {$r > 60 && abs($r - $g) <= 4 && $b < 0.9 * $r && $b > 0.6 * $r} {dict lappend band $x $y}
    }
    return $band
}
# The runs of consecutive rows in a sorted list: {first last} each.
proc runs {rows} {
    set out {}
    foreach y [lsort -integer $rows] {
        if {[llength $out] && $y == [lindex $out end 1] + 1} {
            lset out end 1 $y
        } else {
            lappend out [list $y $y]
        }
    }
    return $out
}
# Presses button 1 at (x, y) of the view, drags 20 pixels up (and waits,
# at most 2 s, for the pitch to follow), back, and lets go; then checks that
# the pitch changed while up when wanted is 1, and that it did not when
# wanted is 0, and goes on with the next press.
proc pressAt {name x y wanted} {
    set ::before [pitch]
    lassign [glOrigin] ox oy
    set rx [expr {$ox + $x}]
    set ry [expr {$oy + $y}]
    exec xdotool mousemove --sync $rx $ry mousedown 1
    after 150 [list exec xdotool mousemove --sync $rx [expr {$ry - 20}]]
    after 200 [list whenTilted [expr {[clock milliseconds] + 2000}] [list release $name $x $y $wanted $rx $ry]]
}
proc whenTilted {deadline script} {
    if {abs([pitch] - $::before) > 1.0 || [clock milliseconds] > $deadline} {
        set ::raised [pitch]
        uplevel #0 $script
        return
    }
    after 20 [list whenTilted $deadline $script]
}
proc release {name x y wanted rx ry} {
    exec xdotool mousemove --sync $rx $ry
    after 300 [list exec xdotool mouseup 1]
    after 500 [list pressed $name $x $y $wanted]
}
proc pressed {name x y wanted} {
    set change [expr {$::raised - $::before}]
    set took [expr {abs($change) > 1.0}]
    check $name [expr {$took == $wanted}] "at $x $y: pitch changed by $change"
    presses
}
# Runs the presses of ::pressList {name x y wanted ...} one after the other.
proc presses {} {
    if {![llength $::pressList]} {
        puts DONE
        exit 0
    }
    set next [lrange $::pressList 0 3]
    set ::pressList [lrange $::pressList 4 end]
    pressAt {*}$next
}
kv posable set Window.main xyzphs 0 0 0 40 0 1
afterRefined 500 {
    snap $shot
    set band [bandPixels $shot]
    set columns [lsort -integer [dict keys $band]]
    set cx [expr {([lindex $columns 0] + [lindex $columns end]) / 2}]
    set list {}
    # The far side (upper run) and the near side (lower run) of the band,
    # left and right of the cone and its arrow.
    foreach dx {-40 -22 22 40} {
        set r [runs [dict get $band [expr {$cx + $dx}]]]
        lassign [lindex $r 0] top bottom
        lappend list far$dx [expr {$cx + $dx}] [expr {($top + $bottom) / 2}] 1
        if {$dx == -40 || $dx == 40} {
            lassign [lindex $r end] ntop nbottom
            lappend list near$dx [expr {$cx + $dx}] [expr {($ntop + $nbottom) / 2}] 1
        }
        if {$dx == 22} {
            # Beyond the far side's edges, outwards and inwards.
            foreach d {3 6} {
                lappend list above$d [expr {$cx + $dx}] [expr {$top - $d}] 1
                lappend list below$d [expr {$cx + $dx}] [expr {$bottom + $d}] 1
            }
            lappend list far-above [expr {$cx + $dx}] [expr {$top - 30}] 0
        }
    }
    check band-found [expr {[llength $list] == 4 * 11}] [llength $list]
    set ::pressList $list
    presses
}
TCL
expect_done 12
finish
