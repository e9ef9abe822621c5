#!/usr/bin/env bash
# A site clicked in the demo's view becomes the Objects list's selection,
# the status line says in words what was picked, and Hide clicked next
# hides that site object (not the row selected before); after File > Clear
# Scene the status line no longer tells of the scene that left.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc rowOf {name} {
    set i 0
    foreach row $::objectRows { if {[lindex $row 1] eq $name} {return $i}; incr i }
    return -1
}
# The mean colour of 7 x 7 pixels around a screen point of the view.
proc around {file sx sy} { return [regionMean $file [expr {int($sx) - 3}] [expr {int($sy) - 3}] 7 7] }
afterRefined 2500 {
    # The seafloor's row is selected first, as a user might have left it.
    xclickListEntry .side.objects [rowOf seafloor]
    waitFor {expr {[.side.objects curselection] eq [rowOf seafloor]}}
    # The Rift_Axis site's glyph, a yellow cube.
    lassign [.glwindow plotPoint world 22300 15000 2662.4] sx sy
    set before [shot before]
    xclick .glwindow $sx $sy
    check picked-row [waitFor {expr {[.side.objects curselection] eq [rowOf sites]}}] "[.side.objects curselection] / [rowOf sites]"
    check said-in-words [string match {Selected sites*} [.status cget -text]] [.status cget -text]
    check no-address [expr {[string first .Posable [.status cget -text]] < 0}] [.status cget -text]
    xclickWidget .side.buttons.hide
    set ::hidden 0
    afterRefined 500 {set ::hidden 1}
    vwait ::hidden
    set after [shot after]
    set a [around $before $sx $sy]
    set b [around $after $sx $sy]
    set moved 0
    foreach x $a y $b { if {abs($x - $y) > 0.1} {set moved 1} }
    check site-hidden $moved "$a / $b"
    # The seafloor stays: the middle of the view still shows terrain.
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    check seafloor-stays [expr {[regionMean $before 20 [expr {$h - 60}] 40 40] eq [regionMean $after 20 [expr {$h - 60}] 40 40]}]
    saveScene $::shots/my.zeb
    check saved [string match {Saved my.zeb*} [.status cget -text]] [.status cget -text]
    check menu [xmenu File {Clear Scene}]
    waitFor {expr {[.side.objects size] == 0}}
    check not-stale [expr {![string match Saved* [.status cget -text]]}] [.status cget -text]
    puts DONE
    exit 0
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/demo.zeb"
expect_checks 8
expect_line DONE
finish
