#!/usr/bin/env bash
# What scripts cannot break in the running viewer: recordingState set to
# anything but a pause or resume of a playback is refused and keeps the
# recorder's state, so the next playback still plays (it used to end at
# once, silently); "kv buildscene" with no scene file open answers its error
# once, without a background error besides.
. "$(dirname "$0")/lib.sh"
kv_conf "$KV_TMP/ui"
export KORVEL3D="$KV_TMP/ui"
printf '#:0 [SESSION BEGUN]\nset ::played 1\n#:0.1 [SESSION ENDED]\n' >"$KV_TMP/session.tcl"

cat >"$KV_TMP/test.tcl" <<TCL
source [list $KV_ROOT/tests/e2e/lib.tcl]
set session [list $KV_TMP/session.tcl]
TCL
cat >>"$KV_TMP/test.tcl" <<'TCL'
set ::bgerrors 0
proc bgerror {m} { incr ::bgerrors; puts "bgerror: $m" }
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
    check buildscene-once [expr {$::bgerrors == 0}] $::bgerrors
    puts DONE
    exit 0
}
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_checks 12
expect_line DONE
finish
