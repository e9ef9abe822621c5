#!/usr/bin/env bash
# The scene in the running viewer: a sample object loads, is listed by the
# script, is picked with the mouse (button 3 selects it and posts its menu,
# a button-1 click explains it and announces it, button 2 couples the view
# to it), answers its words, and leaves the list when deleted.
. "$(dirname "$0")/lib.sh"

kv_use_conf "$KV_TMP/conf"
sample="$KV_TMP/boat.sample"
printf 'A boat\n5000 6000 0\n' >"$sample"

kv_tcl sample="$sample" <<'TCL'
set ::listed {}
rename addobj ui_addobj
proc addobj {entry} { lappend ::listed $entry; puts "addobj $entry"; ui_addobj $entry }
rename removeobj ui_removeobj
proc removeobj {id} { puts "removeobj $id"; ui_removeobj $id }
proc postObjectMenu {ident class name x y extra} { puts "menu $class $name $x $y" }
proc userEvent {args} { puts "userEvent [lindex $args 0]" }
update
pause 300
puts "types=[kv getObjectTypes]"
kv loadobject $sample
pause 300
set id [lindex [lindex $::listed 0] 0]
set w [winfo width .glwindow]
set h [winfo height .glwindow]
set cx [expr {$w / 2}]
set cy [expr {$h / 2}]
# Button 3 on the object: it becomes the selected object, whose menu the
# window posts for the same press.
.glwindow mouse $cx $cy 0 3 0
.glwindow mouse $cx $cy 0 3 1
pause 100
# Button 3 far from it: nothing is selected, the window's own menu instead.
proc postSubToglMenu {args} { puts "window menu" }
.glwindow mouse 5 5 0 3 0
.glwindow mouse 5 5 0 3 1
pause 400
# A single click of button 1 explains the object.
.glwindow mouse $cx $cy 0 1 0
.glwindow mouse $cx $cy 0 1 1
pause 100
puts "info=[string map {"\n" |} [.side.info get 1.0 end-1c]]"
puts "wireframe=[kv tellObject boat_sample wireframe 1]"
# Button 2 on the object couples the view to it: the view follows its moves.
kv posable set Object.boat_sample Cx 30
puts "unlocked=[kv posable get Window.main Cx]"
kv posable set Object.boat_sample Cx 0
# Press and release in one command: no idle pass between them, so the zoom
# interactor, which also takes button 2, makes no step.
.glwindow mouse $cx $cy 0 2 0; .glwindow mouse $cx $cy 0 2 1
kv posable set Object.boat_sample Cx 30
puts "locked=[kv posable get Window.main Cx]"
# The object reloads itself from its own command, is selected again and
# deleted; reloading every object must not bring it back, and the selection
# it leaves is empty.
kv tellObject boat_sample reload
.glwindow mouse $cx $cy 0 3 0
.glwindow mouse $cx $cy 0 3 1
kv deleteobject $id
kv reloadobject 999
pause 300
puts "left=[.side.objects get 0 end]"
puts "selected=[catch {kv tellSelectedObject hide} r] $r"
exit 0
TCL
expect_rc 0
expect_out "types=SampleObject"
expect_no_out "Loading boat.sample"
expect_line "addobj 0 - boat_sample"
expect_out "menu SampleObject boat_sample "
expect_out "window menu"
expect_line "userEvent objectSelected"
expect_out "info=Type:	SampleObject|Name:	boat_sample|File:	$sample|GeoRef:	5000.000000, 6000.000000, 0.000000|Texture:<default>|--------------------"
expect_line "wireframe=1"
expect_line "unlocked=0.000000"
expect_line "locked=30.000000"
expect_line "removeobj 0"
expect_line "left="
expect_line "selected=0 "
expect_no_out "bgerror"
finish
