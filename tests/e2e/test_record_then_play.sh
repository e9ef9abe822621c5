#!/usr/bin/env bash
# A session recorded into the file that "recorder file" named plays back
# with a bare "recorder play" once the recording is stopped: the view moves
# back to where it was recorded, the commands recorded run again, and the
# file holds what was recorded.  A bare "recorder record" after the stop
# does not write over that session.
. "$(dirname "$0")/lib.sh"
kv_use_conf
session="$KV_TMP/session.tcl"

kv_tcl session="$session" <<'TCL'
proc view {} { return [kv posable get Window.main xyzphs] }
proc sameView {a b} {
    foreach x $a y $b { if {abs($x - $y) > 1e-3 * (1.0 + abs($y))} { return 0 } }
    return [expr {[llength $a] == 6 && [llength $b] == 6}]
}
afterRefined 300 {
    .glwindow recorder file $session
    check records [expr {![catch {.glwindow recorder record} m] && $::recordingState == 1}] "<$m> $::recordingState"
    kv posable set Window.main xyzphs 120 340 -50 35 20 1.5
    set ::recorded [view]
    .glwindow recordCommand {incr ::replays}
    after 200 {
        .glwindow recorder stop
        check stopped [expr {$::recordingState == 0}] $::recordingState
        kv posable set Window.main xyzphs 0 0 0 0 0 1
        set code [catch {.glwindow recorder play} m]
        check bare-play [expr {$code == 0 && $::recordingState == 0}] "$code <$m>"
        check replayed [expr {[info exists ::replays] && $::replays == 1}] [info exists ::replays]
        check view-back [sameView [view] $::recorded] "[view] / $::recorded"
        # A bare record finds no file to write: the session stays.
        set code [catch {.glwindow recorder record} m]
        check record-refused [expr {$code == 1 && $::recordingState == 0}] "$code <$m> $::recordingState"
        set f [open $session]
        set text [read $f]
        close $f
        check file-kept [expr {[string match "*SESSION BEGUN*incr ::replays*SESSION ENDED*" $text]}] $text
        puts DONE
        exit 0
    }
}
TCL
expect_done 7
expect_no_out "bgerror"
finish
