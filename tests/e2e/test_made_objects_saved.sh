#!/usr/bin/env bash
# Objects a user places by hand (the Objects menu's New entries and kv
# newobject) go into a saved scene and come back from it as themselves:
# each is made, the scene saved, cleared and opened again, and the Explain
# button then shows the same type, name and origin for every one; a ship
# comes back a grey ship, not an orange Hugin, on the screen too.
. "$(dirname "$0")/lib.sh"
kv_use_conf
out="$KV_TMP/scenes"
mkdir -p "$out"
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl_file out="$out" shots="$shots" <<'TCL'
# The Explain panel's lines for the object listed as name, as the user
# reads them after selecting it and pressing Explain.
proc explained {name} {
    .side.objects selection clear 0 end
    set i 0
    foreach row [.side.objects get 0 end] {
        if {[lindex [entryFields $row] 1] eq $name} {.side.objects selection set $i}
        incr i
    }
    .side.buttons.explain invoke
    set lines {}
    foreach line [split [.side.info get 1.0 end] \n] {
        if {[regexp {^(Type|Name|GeoRef):\s*(.*)$} $line -> key value]} {lappend lines $key [string trim $value]}
    }
    return $lines
}
proc explainAll {} {
    set all {}
    foreach name $::names {lappend all $name [explained $name]}
    return $all
}
proc names {} {
    set names {}
    foreach row [.side.objects get 0 end] {lappend names [lindex [entryFields $row] 1]}
    return [lsort $names]
}

# From the menus, as a user makes them (at the origin)...
.menubar.objects.mShip invoke {New Ship}
.menubar.objects.mHugin invoke {New Hugin}
# ... and placed with kv newobject.
set placed {
    Ship boat {500120 6000240 -3}
    Hugin auv {500020 6000040 -80}
    Vip buoy {500200 6000100 0}
    arm manipulator {500010 6000010 -90}
    Aircraft plane {500300 6000300 150}
    SampleObject marker {500050 6000070 -5}
}
foreach {class name at} $placed {kv newobject $class $name {*}$at}
pause 300
set ::names [names]
check made [expr {[llength $::names] == 8}] $::names
set before [explainAll]
foreach {class name at} $placed {
    check type-$name [expr {[dict get $before $name Type] eq $class}] [dict get $before $name]
}

set result [saveScene $out/placed.zeb]
check saved-all [expr {[.status cget -text] eq {Saved placed.zeb (8 objects, 0 textures)}}] [.status cget -text]
clearAll
check cleared [expr {[.side.objects size] == 0}]
kv loadobject $out/placed.zeb
pause 300
check reopened [expr {[names] eq $::names}] "[names] / $::names"
set after [explainAll]
foreach name $::names {
    check same-$name [expr {[dict get $after $name] eq [dict get $before $name]}] \
        "[dict get $after $name] / [dict get $before $name]"
}

# On the screen: the ship alone in the scene, framed, is a long grey box;
# a Hugin in its place would be a short orange one, leaving the place of
# the deck 25 m forward of the middle empty.
clearAll
foreach w [array names toglPath sub*] {catch {destroy $toglPath($w)}}
kv loadobject $out/placed.zeb
pause 300
foreach row [.side.objects get 0 end] {
    lassign [entryFields $row] id name
    if {$name eq "boat"} {set boat $id} else {kv hideobject $id}
}
kv posable set Object.boat xyz 0 0 0
.glwindow frame $boat
# Aside from the middle, where the scale's cross stands, heading north
# again (it turned along its move).
kv posable set Object.boat xyz 30 0 0
kv posable set Object.boat ph 0 0
afterRefined 500 {
    foreach w [array names toglPath sub*] {catch {wm withdraw [winfo toplevel $toglPath($w)]}}
    afterRefined 300 {
        snap $shots/ship.png
        lassign [colourAt $shots/ship.png 30 25 5 1] r g b
        check ship-grey [expr {abs($r - $g) < 0.1 && abs($g - $b) < 0.1 && $r > 0.15}] "$r $g $b"
        puts DONE
        exit 0
    }
}
TCL
expect_done 19
expect_no_out "bgerror"
finish
