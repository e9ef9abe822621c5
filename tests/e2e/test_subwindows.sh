#!/usr/bin/env bash
# Sub-windows through the running viewer: created by the window commands,
# named in the naming tree, coupled to the parent's view and light,
# minimized and restored through the script, and gone with their widget.
. "$(dirname "$0")/lib.sh"
kv_use_conf
sample="$KV_TEST_DATA/scene/first.sample"

kv_tcl sample="$sample" <<'TCL'
proc postSubToglMenu {ident x y args} {set ::menu($ident) $args}
kv loadobject $sample
kv posable set Window.main xyzps 10 20 0 30 2
.glwindow createSubwindow
check created [expr {[info exists toglPath(sub0)] && [winfo exists $toglPath(sub0)]}]
check size [expr {[winfo reqwidth $toglPath(sub0)] == 380 && [winfo reqheight $toglPath(sub0)] == 285}]
check named [expr {[lsearch [kv posable list Window] .Posable.Window.sub0] >= 0}] [kv posable list Window]
check coupling-named [expr {[lsearch [kv posable list Window.sub0] .Posable.Window.sub0.lockToParent] >= 0}] [kv posable list Window.sub0]
check sub-pose [expr {[pose Window.sub0 xyzs] eq {10.000000 20.000000 0.000000 8.000000}}] [pose Window.sub0 xyzs]
check count [expr {$subWindowCount == 1}]
.glwindow overview
# Looking straight down, at the scale that shows the scene (test_overview_framed).
check overview [expr {[info exists toglPath(sub1)] && [pose Window.sub1 p] eq {90.000000} && [pose Window.sub1 s] > 0.4}] [pose Window.sub1 ps]
kv posable set Window.main xy 50 60
check overview-follows [expr {[pose Window.sub1 xy] eq {50.000000 60.000000}}] [pose Window.sub1 xy]
check plain-stays [expr {[pose Window.sub0 xy] eq {10.000000 20.000000}}] [pose Window.sub0 xy]
$toglPath(sub0) view_lock_position 1
$toglPath(sub0) view_lock_position 1
kv posable set Window.main xy 70 80
check locked [expr {[pose Window.sub0 xy] eq {70.000000 80.000000}}] [pose Window.sub0 xy]
$toglPath(sub0) view_lock_position 0
kv posable set Window.main xy 90 95
check unlocked [expr {[pose Window.sub0 xy] eq {70.000000 80.000000}}] [pose Window.sub0 xy]
$toglPath(sub0) view_set_scale
check set-scale [expr {[pose Window.main s] eq {8.000000}}] [pose Window.main s]
check bad-component [expr {[catch {$toglPath(sub0) view_set_colour} m] && $m eq {}}] $m
kv posable set Window.main.Light xyz 0 0 1
check light-follows [expr {[pose Window.sub0.Light xyz] eq {0.000000 0.000000 1.000000}}] [pose Window.sub0.Light xyz]
$toglPath(sub0) minimize
.glwindow mouse 5 5 0 3 0
.glwindow mouse 5 5 0 3 1
check restorable [expr {[lindex $::menu(main) 0] eq {entryconfigure {Restore Subwindows} -state active}}] $::menu(main)
.glwindow restoreSubwindows
.glwindow mouse 5 5 0 3 0
.glwindow mouse 5 5 0 3 1
check restored [expr {[lindex $::menu(main) 0] eq {entryconfigure {Restore Subwindows} -state disabled}}] $::menu(main)
$toglPath(sub0) lighting unlock
$toglPath(sub0) mouse 5 5 0 3 0
$toglPath(sub0) mouse 5 5 0 3 1
check lighting-menu [expr {[lrange $::menu(sub0) 1 2] eq {{entryconfigure {Lock Lighting} -state active} {entryconfigure {Unlock Lighting} -state disabled}}}] $::menu(sub0)
afterRefined 1000 {
    set w $toglPath(sub1)
    check overview-drawn [expr {[winfo ismapped $w]}]
    subwindowDestroy sub0
    update
    check gone [expr {[lsearch [kv posable list Window] .Posable.Window.sub0] < 0}] [kv posable list Window]
    puts DONE
    exit 0
}
TCL
expect_done 19
finish
