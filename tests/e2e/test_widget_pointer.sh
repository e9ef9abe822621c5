#!/usr/bin/env bash
# The scale bar and the light switch with the real pointer (xdotool): a
# button-1 press on a tick of the horizontal scale bar, dragged outwards,
# scales the view by the pointer's distance from the middle (read back
# through kv posable get); and the light switch turned on by a click on a
# checkbutton of its own, which asks no redraw, brings the light's handle
# onto the picture by itself.  The tick is found in a screenshot.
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
# The columns x (of the widget) whose pixels dy rows above and below the
# widget's middle row are the bars' grey (about 200 in each channel).
proc tickColumns {file dy} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set mid [expr {[winfo height .glwindow] / 2}]
    set found {}
    foreach row [list [expr {$mid - $dy}] [expr {$mid + $dy}]] {
        set grey {}
        foreach line [split [exec convert $file -crop ${w}x1+$ox+[expr {$oy + $row}] +repage -depth 8 txt:-] \n] {
            if {![regexp {^(\d+),\d+: \((\d+),(\d+),(\d+)} $line -> x r g b]} continue
            if {$r > 150 && abs($r - $g) < 20 && abs($r - $b) < 20} {lappend grey $x}
        }
        lappend found $grey
    }
    set both {}
    foreach x [lindex $found 0] {if {$x in [lindex $found 1]} {lappend both $x}}
    return $both
}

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
set ticks {}
foreach x [tickColumns $shots/bars.png 3] {if {$x > $w / 2 + 40} {lappend ticks $x}}
check tick-found [expr {[llength $ticks] > 0}] $ticks
set tick [lindex $ticks end]
lassign [glOrigin] ox oy
set mid [expr {[winfo height .glwindow] / 2}]
set to [expr {$w / 2 + ($tick - $w / 2) / 2}]
set before [viewScale]
exec xdotool mousemove --sync [expr {$ox + $tick}] [expr {$oy + $mid + 2}] mousedown 1
exec xdotool mousemove --sync [expr {$ox + $to}] [expr {$oy + $mid + 2}]
until {[viewScale] != $before} 20000
exec xdotool mouseup 1
settle
set after [viewScale]
# The drag scales by the ratio of the pointer's distances from the middle.
set ratio [expr {double($tick - $w / 2.0) / ($to - $w / 2.0)}]
set got [expr {$after / $before}]
check bar-drag-scales [expr {abs($got - $ratio) < 0.1 * $ratio || abs($got - 1.0 / $ratio) < 0.1 / $ratio}] "$before $after ratio $ratio"

# The light's handle is drawn about (400, 400) of the overlay: a region
# around it changes once the switch is on.
set region [list [expr {$w / 2}] 0 [expr {$w / 2}] [expr {[winfo height .glwindow] / 2}]]
snap $shots/off.png
set off [regionMean $shots/off.png {*}$region]
exec xdotool mousemove --sync [expr {[winfo rootx .switch.light] + 10}] [expr {[winfo rooty .switch.light] + [winfo height .switch.light] / 2}] click 1
check switch-on [until {$widgetLighting == 1} 20000] $widgetLighting
proc changed {} {
    snap $::shots/on.png
    set on [regionMean $::shots/on.png {*}$::region]
    set d 0
    foreach a $on b $::off {set d [expr {$d + abs($a - $b)}]}
    set ::lightChange "$::off -> $on"
    return [expr {$d > 0.003}]
}
check light-drawn [until {[changed]} 20000] $::lightChange
puts DONE
exit 0
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 3
finish
