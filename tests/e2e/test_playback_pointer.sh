#!/usr/bin/env bash
# Playing back sessions that hold pointer events: the pointer is warped to
# each replayed position, and the motion each warp causes must not warp
# again, or the playback never ends.  Played by "recorder play FILE", by
# "recorder file FILE" then "recorder play", and by the '>' key (a real key
# press) with demo.tcl in the working directory; each reaches the file's
# end and runs its later lines.  "recorder play" with no file named says so;
# a file named once is played again by the next bare "recorder play".
. "$(dirname "$0")/lib.sh"
kv_use_conf
mkdir -p "$KV_TMP/work"
# session FILE NAME: a short recording whose motion comes before NAME is set.
session() {
  printf '#:0 [SESSION BEGUN]\n.glwindow motion 50 60 0 0\n#:0.1\nset ::%s 1\n#:0.2 [SESSION ENDED]\n' "$2" >"$1"
}
session "$KV_TMP/given.tcl" given
session "$KV_TMP/named.tcl" named
session "$KV_TMP/work/demo.tcl" keyed

kv_tcl KV_TMP="$KV_TMP" <<'TCL'
# Where the real pointer is, in the widget's pixels.
proc pointer {} {
    lassign [glOrigin] ox oy
    lassign [winfo pointerxy .] x y
    return [list [expr {$x - $ox}] [expr {$y - $oy}]]
}
afterRefined 300 {
    set code [catch {.glwindow recorder play} m]
    check nothing-named [expr {$code == 1 && [string match {No session file to play*} $m]}] "$code <$m>"

    set code [catch {.glwindow recorder play $KV_TMP/given.tcl} m]
    check given-ends [expr {$code == 0 && $::recordingState == 0}] "$code <$m> $::recordingState"
    check given-later-lines [info exists ::given]
    check pointer-followed [expr {[pointer] eq {50 60}}] [pointer]

    .glwindow recorder file $KV_TMP/named.tcl
    set code [catch {.glwindow recorder play} m]
    check named-plays [expr {$code == 0 && [info exists ::named] && $::recordingState == 0}] "$code <$m>"

    # The file named stays named after its playback ended: played again.
    unset ::named
    set code [catch {.glwindow recorder play} m]
    check named-plays-again [expr {$code == 0 && [info exists ::named] && $::recordingState == 0}] "$code <$m>"

    # The '>' key as a user presses it: the pointer comes into the window
    # (which takes the focus) and the key is typed.
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + 300}] [expr {$oy - 20}] mousemove [expr {$ox + 300}] [expr {$oy + 200}] &
    whenTrue {[pointer] eq {300 200} && [focus] eq {.glwindow}} {
        exec xdotool key greater &
        whenTrue {[info exists ::keyed] && $::recordingState == 0} {
            check key-plays [expr {[info exists ::keyed] && $::recordingState == 0}] $::recordingState
            # The tool has left: the next '>' would start it again.
            after 300 {
                check key-pointer [expr {[pointer] eq {50 60}}] [pointer]
                puts DONE
                exit 0
            }
        }
    }
}
TCL
expect_done 8
expect_no_out "bgerror"
finish
