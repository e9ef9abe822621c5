#!/usr/bin/env bash
# What scripts cannot break in the running viewer: recordingState set to
# anything but a pause or resume of a playback is refused and keeps the
# recorder's state, so the next playback still plays (it used to end at
# once, silently); "kv buildscene" with no scene file open answers its error
# once, without a background error besides.
. "$(dirname "$0")/lib.sh"
kv_use_conf
printf '#:0 [SESSION BEGUN]\nset ::played 1\n#:0.1 [SESSION ENDED]\n' >"$KV_TMP/session.tcl"

kv_tcl_file session="$KV_TMP/session.tcl" <<'TCL'
after 300 {
    foreach value {2 6 1 5 -1 99 abc {}} {
        set code [catch {set ::recordingState $value} m]
        check refused-[incr n] [expr {$code == 1 && $::recordingState == 0 &&
                                      [string match {*recordingState is the recorder's*} $m]}] "$value: $code <$m> $::recordingState"
    }
    check same-value-kept [expr {[catch {set ::recordingState 0}] == 0}]
    set code [catch {.glwindow recorder play $session} m]
    check plays-after [expr {$code == 0 && [info exists ::played] && $::recordingState == 0}] "$code <$m>"

    set code [catch {kv buildscene /tmp} m]
    update
    check buildscene-answer [expr {$code == 1 && [string match {kv buildscene:*} $m]}] "$code <$m>"
    check buildscene-once [expr {[llength $::bgerrors] == 0}] $::bgerrors
    puts DONE
    exit 0
}
TCL
expect_checks 12
expect_line DONE
finish
