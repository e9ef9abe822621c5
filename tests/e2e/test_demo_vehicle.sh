#!/usr/bin/env bash
# The vehicle demo as a user runs it: data/demo_vehicle.tcl sourced after
# the demo scene drives the vehicle over the seafloor, in the opening view:
# each time it is looked at it lies inside the main window, above the
# seafloor under it (a little, not kilometres), has moved on, and its
# following sub-window is where it is.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
cp "$KV_ROOT/data/demo_vehicle.tcl" "$data/"

kv_tcl_file data="$data" -- -f "$data/demo.zeb" <<'TCL'
set seen {}
# Looks at the vehicle n more times, 400 ms apart.
proc look {n} {
    lassign [kv posable get Object.auv xyz] x y z
    set bottom [kv tellObject seafloor getat $x $y]
    lassign [.glwindow plotPoint world $x $y $z] sx sy depth
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    check in-window-$n [expr {$sx > 0 && $sx < $w && $sy > 0 && $sy < $h && $depth > 0 && $depth < 1}] "$sx $sy $depth of $w x $h"
    check above-seafloor-$n [expr {$bottom > -1e6 && $z > $bottom && $z < $bottom + 500}] "vehicle at $z, seafloor at $bottom"
    check moved-$n [expr {[lsearch -exact $::seen [list $x $y]] < 0}] "$x $y"
    lappend ::seen [list $x $y]
    set sub [kv posable get Window.sub0 xy]
    check followed-$n [expr {abs([lindex $sub 0] - $x) < 200 && abs([lindex $sub 1] - $y) < 200}] "$sub / $x $y"
    if {$n == 0} { puts DONE; exit 0 }
    after 400 [list look [expr {$n - 1}]]
}
afterRefined 1500 {
    source [file join $data demo_vehicle.tcl]
    after 1000 {look 3}
}
TCL
expect_checks 16
expect_line DONE
expect_no_out "bgerror"
finish
