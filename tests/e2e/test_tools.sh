#!/usr/bin/env bash
# The tool palette through the running viewer: the script hears of each
# tool, 'r' and a press plant a ruler post, 'z' and a click open a zoomed
# sub-window centred on the clicked point, '*' records to test.tcl (space pauses and resumes, '*' stops), '>'
# plays demo.tcl back, '>' is refused while recording so '*' still stops
# it, a playback the script starts moves the pointer after the session too,
# and keys outside the tool table do nothing.
. "$(dirname "$0")/lib.sh"
kv_use_conf
sample="$KV_TMP/boat.sample"
printf 'A boat\n5000 6000 0\n' >"$sample"

kv_tcl sample="$sample" <<'TCL'
proc key {k} {.glwindow keyboard 10 10 0 $k 0 0}
set tools {}
for {set i 0} {$i < [.menubar.tools index end] + 1} {incr i} {
    if {[.menubar.tools type $i] eq {separator}} {lappend tools -} else {lappend tools [.menubar.tools entrycget $i -label]}
}
check announced [expr {[lrange $tools end-4 end] eq {Ruler {Zoom Window} - Record Playback}}] $tools
set widgetVisible -1
kv loadobject $sample
afterRefined 500 {
    set cx [expr {[winfo width .glwindow] / 2}]
    set cy [expr {[winfo height .glwindow] / 2}]
    set point [.glwindow plotPoint screen $cx $cy -1]
    key z
    .glwindow mouse $cx $cy 0 3 0
    .glwindow mouse $cx $cy 0 3 1
    check button3-ignored [expr {![info exists toglPath(sub0)]}]
    .glwindow mouse $cx $cy 0 1 0
    .glwindow mouse $cx $cy 0 1 1
    check zoom-window [info exists toglPath(sub0)]
    set at [kv posable get Window.sub0 xy]
    check zoom-centre [expr {[near [lindex $at 0] [lindex $point 0] 0.01] && [near [lindex $at 1] [lindex $point 1] 0.01]}] "$at / $point"
    check zoomed-in [expr {[kv posable get Window.sub0 s] > [kv posable get Window.main s]}] [kv posable get Window.sub0 s]
    .glwindow mouse 5 5 0 1 0
    .glwindow mouse 5 5 0 1 1
    check zoom-once [expr {![info exists toglPath(sub1)]}]

    # 'r' and a press plant one ruler post at the pressed point; a press
    # over empty space ends the tool with none.
    set before [.side.objects size]
    key r
    .glwindow mouse $cx $cy 0 1 0
    .glwindow mouse $cx $cy 0 1 1
    check ruler-post [expr {[.side.objects size] == $before + 1 && [string match {*RulerPost*} [kv getObjectTypes]]}] [.side.objects get 0 end]
    .glwindow mouse $cx $cy 0 1 0
    .glwindow mouse $cx $cy 0 1 1
    check ruler-once [expr {[.side.objects size] == $before + 1}] [.side.objects get 0 end]
    key r
    .glwindow mouse 2 2 0 1 0
    .glwindow mouse 2 2 0 1 1
    check ruler-nothing [expr {[.side.objects size] == $before + 1}] [.side.objects get 0 end]

    key *
    check recording [expr {$recordingState == 1}] $recordingState
    kv posable set Window.main x 123
    key { }
    check paused [expr {$recordingState == 5}] $recordingState
    key { }
    check resumed [expr {$recordingState == 1}] $recordingState
    key >
    check no-playback-while-recording [expr {$recordingState == 1}] $recordingState
    key *
    check stopped [expr {$recordingState == 0}] $recordingState
    check recorded [expr {[file exists test.tcl] && [string match {*posable set*} [exec cat test.tcl]]}]
    key >
    check no-demo [expr {$recordingState == 0}]
    file copy test.tcl demo.tcl
    kv posable set Window.main x 0
    key >
    # The playback runs from the tool's next event, the next idle tick.
    pause 1500
    check played [expr {[kv posable get Window.main x] == 123.0 && $recordingState == 0}] [kv posable get Window.main x]
    # A playback the script starts has a playback tool of its own: the real
    # pointer follows each replayed pointer event, and once the session has
    # ended a pointer event moves it no more.
    set fh [open script.tcl w]
    puts $fh {.glwindow motion 40 30 0 0}
    puts $fh {#:0.1}
    puts $fh {lappend ::pointers [winfo pointerxy .glwindow]}
    puts $fh {.glwindow motion 70 50 0 0}
    puts $fh {#:0.2}
    puts $fh {lappend ::pointers [winfo pointerxy .glwindow]}
    close $fh
    set ::pointers {}
    set rx [winfo rootx .glwindow]
    set ry [winfo rooty .glwindow]
    .glwindow recorder play script.tcl
    check script-playback-warps [expr {$::pointers eq [list [list [expr {$rx + 40}] [expr {$ry + 30}]] [list [expr {$rx + 70}] [expr {$ry + 50}]]]}] "$::pointers from $rx $ry"
    .glwindow motion 90 90 0 0
    update
    check script-playback-tool-gone [expr {[winfo pointerxy .glwindow] eq [list [expr {$rx + 70}] [expr {$ry + 50}]] && $recordingState == 0}] [winfo pointerxy .glwindow]
    # Characters beyond the table come as negative keys, keysyms as large ones.
    .glwindow keyboard 10 10 0 \xe9 0 0
    .glwindow keyboard 10 10 0 x 0 65535
    check outside-table [expr {$recordingState == 0}]
    puts DONE
    exit 0
}
TCL
expect_done 19
expect_err_line "Playback refused"
finish
