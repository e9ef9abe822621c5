#!/usr/bin/env bash
# The scale bar and the light switch with the real pointer (xdotool): a
# button-1 press on a tick of the horizontal scale bar, dragged towards the
# middle, scales the view by the ratio of the pointer's distances from the
# middle (read back through kv posable get), and one on the vertical bar
# the height exaggeration; and the light switch turned on by a click on a
# checkbutton of its own, which asks no redraw, brings the light's handle
# onto the picture by itself.  The ticks are found in a screenshot.
. "$(dirname "$0")/lib.sh"
kv_use_conf
kv_pointer_script ""
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc settle {} {
    set ::settled 0
    afterRefined 300 {set ::settled 1}
    vwait ::settled
}
proc viewScale {} {return [lindex [kv posable get Window.main xyzphs] 5]}
# The places along a line of the widget (across: columns, the line being a
# row; else rows, the line being a column) whose pixels d either side of
# the widget's middle line are the bars' grey (about 200 in each channel):
# the ticks of the bar that runs along the middle line.
proc ticks {file across d} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    set found {}
    foreach side {-1 1} {
        if {$across} {
            set crop ${w}x1+$ox+[expr {$oy + $h / 2 + $side * $d}]
        } else {
            set crop 1x${h}+[expr {$ox + $w / 2 + $side * $d}]+$oy
        }
        set grey {}
        foreach line [split [exec convert $file -crop $crop +repage -depth 8 txt:-] \n] {
            if {![regexp {^(\d+),(\d+): \((\d+),(\d+),(\d+)} $line -> x y r g b]} continue
            if {$r > 150 && abs($r - $g) < 20 && abs($r - $b) < 20} {lappend grey [expr {$across ? $x : $y}]}
        }
        lappend found $grey
    }
    set both {}
    foreach at [lindex $found 0] {if {$at in [lindex $found 1]} {lappend both $at}}
    return $both
}
# Whether got is want within 5 % of it.
proc within {got want} {return [expr {abs($got - $want) < 0.05 * $want}]}

# A switch of the user's own for the light: its click changes the linked
# variable and asks nothing else.
toplevel .switch
checkbutton .switch.light -text Light -variable widgetLighting
pack .switch.light
wm geometry .switch +[expr {[winfo screenwidth .] - 150}]+[expr {[winfo screenheight .] - 80}]
set widgetCompass 0
set widgetLighting 0
settle

snap $shots/bars.png
set w [winfo width .glwindow]
set h [winfo height .glwindow]
lassign [glOrigin] ox oy
# The horizontal bar's outermost tick right of the middle, dragged to half
# its distance from it.
set right {}
foreach x [ticks $shots/bars.png 1 3] {if {$x > $w / 2 + 40} {lappend right $x}}
check h-tick-found [expr {[llength $right] > 0}] $right
set tick [lindex $right end]
set to [expr {$w / 2 + ($tick - $w / 2) / 2}]
set before [viewScale]
exec xdotool mousemove --sync [expr {$ox + $tick}] [expr {$oy + $h / 2 + 2}] mousedown 1
exec xdotool mousemove --sync [expr {$ox + $to}] [expr {$oy + $h / 2 + 2}]
until {[viewScale] != $before}
exec xdotool mouseup 1
settle
set after [viewScale]
# Half the distance from the middle, half the scale.
set ratio [expr {double($tick - $w / 2.0) / ($to - $w / 2.0)}]
check h-bar-drag-scales [within [expr {$after / $before}] [expr {1.0 / $ratio}]] "$before $after ratio $ratio"

# The vertical bar's outermost tick below the middle changes the height
# exaggeration alike.
snap $shots/bars2.png
set below {}
foreach y [ticks $shots/bars2.png 0 3] {if {$y > $h / 2 + 40} {lappend below $y}}
check v-tick-found [expr {[llength $below] > 0}] $below
set tick [lindex $below end]
set to [expr {$h / 2 + ($tick - $h / 2) / 2}]
set before [.glwindow getHeightExaggeration]
exec xdotool mousemove --sync [expr {$ox + $w / 2 + 2}] [expr {$oy + $tick}] mousedown 1
exec xdotool mousemove --sync [expr {$ox + $w / 2 + 2}] [expr {$oy + $to}]
until {[.glwindow getHeightExaggeration] != $before}
exec xdotool mouseup 1
settle
set after [.glwindow getHeightExaggeration]
set ratio [expr {double($tick - $h / 2.0) / ($to - $h / 2.0)}]
check v-bar-drag-exaggerates [within [expr {$after / $before}] [expr {1.0 / $ratio}]] "$before $after ratio $ratio"

# The light's handle is drawn in the view's upper right quarter (about
# (400, 400) of the overlay, its disc some 0.5 % of it): a
# part of it changes once the switch is on, with nothing else asked.
snap $shots/off.png
exec xdotool mousemove --sync [expr {[winfo rootx .switch.light] + 10}] [expr {[winfo rooty .switch.light] + [winfo height .switch.light] / 2}] click 1
check switch-on [until {$widgetLighting == 1}] $widgetLighting
# The fraction of the quarter's pixels that differ from the shot before.
proc changed {} {
    snap $::shots/on.png
    set crop [expr {$::w / 2}]x[expr {$::h / 2}]+[expr {$::ox + $::w / 2}]+$::oy
    set ::lightChange [exec convert \( $::shots/off.png -crop $crop +repage \) \( $::shots/on.png -crop $crop +repage \) \
        -compose difference -composite -colorspace Gray -threshold 10% -format {%[fx:mean]} info:]
    return $::lightChange
}
check light-drawn [until {[changed] > 0.001}] $::lightChange
puts DONE
exit 0
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 6
finish
