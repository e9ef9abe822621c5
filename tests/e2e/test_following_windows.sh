#!/usr/bin/env bash
# The sub-windows that follow a swath stream and a vehicle go with them:
# Clear Scene closes them (the X server lists their windows no more), a
# sub-window the user opened stays, deleting one object closes only its
# own window, and a window the user closed first leaves nothing to
# complain about when its object goes.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
cp "$KV_TEST_DATA/swath/two_pings.txt" "$data/ship.txt"
printf 'BEGIN SWATH_STREAM\nFNAME %s\nFTYPE ascii\nRESOLUTION 2\nHANDLER s\n' "$data/ship.txt" >"$data/ship.sws"

kv_tcl_file data="$data" <<'TCL'
# The titles of the viewer's sub-window top-levels the X server knows.
proc xViews {} {
    set titles {}
    foreach line [split [exec xwininfo -root -tree] \n] {
        if {[regexp {"Korvel3D view (sub[0-9]+)"} $line -> name]} {lappend titles $name}
    }
    return [lsort -unique $titles]
}
proc subs {} {return [lsort [array names ::toglPath sub*]]}
proc settle {} {update; pause 300; update}

# A window of the user's own, then a stream and a vehicle, each followed.
.glwindow createSubwindow
settle
set own [subs]
kv loadobject $data/ship.sws
kv newobject Hugin auv 0 0 0
settle
set followers [lsort [lmap s [subs] {if {$s in $own} continue; set s}]]
check two-follow [expr {[llength $own] == 1 && [llength $followers] == 2}] "$own / $followers"
check shown [expr {[xViews] eq [subs]}] "[xViews] / [subs]"

.menubar.file invoke {Clear Scene}
whenTrue {[.side.objects size] == 0} {set ::cleared 1}
vwait ::cleared
settle
check followers-closed [expr {[subs] eq $own}] [subs]
check x-followers-gone [expr {[xViews] eq $own}] [xViews]

# Deleting the stream closes its window and leaves the vehicle's.
kv loadobject $data/ship.sws
kv newobject Hugin auv2 0 0 0
settle
set rows [.side.objects get 0 end]
set again [lsort [lmap s [subs] {if {$s in $own} continue; set s}]]
check two-again [expr {[llength $again] == 2}] $again
foreach row $rows {
    lassign [entryFields $row] id name
    if {$name eq "ship_sws"} {kv deleteobject $id}
}
settle
set left [lsort [lmap s [subs] {if {$s in $own} continue; set s}]]
check stream-window-closed [expr {[llength $left] == 1}] $left
check hugin-window-stays [expr {[lindex $left 0] eq [lindex $again 0]}] "$left / $again"

# The user closes the vehicle's window; deleting the vehicle then is quiet.
destroy [winfo toplevel $::toglPath([lindex $left 0])]
settle
clearAll
settle
check quiet [expr {$::bgerrors eq {}}] $::bgerrors
check own-stays [expr {[xViews] eq $own}] [xViews]
puts DONE
exit 0
TCL
expect_done 9
expect_no_out "bgerror"
finish
