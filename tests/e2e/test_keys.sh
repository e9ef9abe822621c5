#!/usr/bin/env bash
# The view's keys as X sends them (xdotool): the viewer started with the
# pointer over its view answers keys at once; one press of } raises the
# perspective scale a little and ends with its release (X reports that
# release as bracketright once Shift is up, or as braceright), after which
# the view is idle again; the keypad's 5 (KP_Begin with Num Lock off) flies
# as Clear does, its arrows as the arrow keys do.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
# The main window opens at the top left of a screen without a window
# manager: the pointer waits over its view.
xdotool mousemove 400 300
kv_tcl data="$data" <<'TCL'
# Runs each script in turn, each once the view has been idle (no full
# redraw) for 300 ms after the one before, or 10 s have passed: a key let go
# has then been seen, however slowly the machine draws.
proc sequence {args} {
    if {![llength $args]} return
    untilIdle [list runStep {*}$args]
}
proc runStep {step args} {
    uplevel #0 $step
    # The keys sent by the step reach the view meanwhile.
    after 400 [list sequence {*}$args]
}
proc untilIdle {script {quiet 0} {deadline {}}} {
    if {$deadline eq {}} {set deadline [expr {[clock milliseconds] + 10000}]}
    if {$quiet >= 15 || [clock milliseconds] > $deadline} {
        after 0 $script
        return
    }
    after 20 [list untilIdle $script [expr {$::drewLowRes ? 0 : $quiet + 1}] $deadline]
}
proc position {} {return [kv posable get Window.main xyz]}
proc perspective {} {return [lindex [kv posable get Window.main.perspective s] 0]}
proc moved {from} {
    set d {}
    foreach a $from b [position] {lappend d [expr {$b - $a}]}
    return $d
}
proc length {v} {return [expr {sqrt([lindex $v 0] ** 2 + [lindex $v 1] ** 2 + [lindex $v 2] ** 2)}]}
# Cosine of the angle between two moves.
proc alike {a b} {
    set la [length $a]
    set lb [length $b]
    if {$la == 0 || $lb == 0} {return 0}
    return [expr {([lindex $a 0] * [lindex $b 0] + [lindex $a 1] * [lindex $b 1] + [lindex $a 2] * [lindex $b 2]) / ($la * $lb)}]
}
# Holds a key for 300 ms, with the event loop running meanwhile.
proc hold {key} {
    exec xdotool keydown $key
    after 300 [list exec xdotool keyup $key]
}
# Samples drewLowRes (1 after an idle pass that redrew the view) every 20 ms
# for ms, then checks that none of the samples saw a redraw.
proc expectIdle {name ms {count 0} {deadline {}}} {
    if {$deadline eq {}} {set deadline [expr {[clock milliseconds] + $ms}]}
    if {[clock milliseconds] > $deadline} {
        check $name [expr {$count == 0}] "$count redrawn samples"
        return
    }
    after 20 [list expectIdle $name $ms [expr {$count + $::drewLowRes}] $deadline]
}
# Presses } (Shift and bracketright) for 150 ms and lets go of the keys in
# the order given.
proc brace {key args} {
    exec xdotool keydown shift keydown $key
    after 150 [list exec xdotool {*}[concat {*}[lmap k $args {list keyup $k}]]]
}
kv loadobject $data/seafloor.gutm
kv posable set Window.main xyzphs 18000 14000 -2500 45 0 0.035
afterRefined 500 {
    sequence {
        # No focus given by the test: the view took it when it was shown.
        set ::p0 [position]
        hold Up
    } {
        set ::up [moved $::p0]
        check keys-at-start [expr {[length $::up] > 0}] $::up
        set ::p0 [position]
        hold Right
    } {
        set ::right [moved $::p0]
        set ::s0 [perspective]
        # Shift is let go first: X reports the key's release as bracketright.
        brace bracketright shift bracketright
    } {
        set ::s1 [perspective]
        check brace-raises [expr {$::s1 > $::s0 && $::s1 < 5}] "$::s0 -> $::s1"
    } {
        check brace-ended [expr {[perspective] == $::s1}] "$::s1 -> [perspective]"
        expectIdle idle-after-brace 500
    } {
        # Released while Shift is still down: X says braceright.
        brace bracketright bracketright shift
    } {
        set ::s2 [perspective]
        check brace-own-release [expr {$::s2 > $::s1 && $::s2 < 5}] "$::s1 -> $::s2"
    } {
        check brace-own-ended [expr {[perspective] == $::s2}] "$::s2 -> [perspective]"
        brace bracketleft shift bracketleft
    } {
        set ::s3 [perspective]
        check braceleft-lowers [expr {$::s3 < $::s2}] "$::s2 -> $::s3"
    } {
        check braceleft-ended [expr {[perspective] == $::s3}] "$::s3 -> [perspective]"
        expectIdle idle-after-braceleft 500
    } {
        set ::p0 [position]
        hold KP_Begin
    } {
        # Along the view's third axis: across both the Up and the Right moves.
        set begin [moved $::p0]
        check keypad-5-moves [expr {[length $begin] > 0}] $begin
        check keypad-5-third-axis [expr {abs([alike $begin $::up]) < 0.01 && abs([alike $begin $::right]) < 0.01}] "$begin / $::up / $::right"
        set ::p0 [position]
        hold KP_Up
    } {
        set kpUp [moved $::p0]
        check keypad-up-as-up [expr {[alike $kpUp $::up] > 0.99}] "$kpUp / $::up"
        puts DONE
        exit 0
    }
}
TCL
expect_done 12
finish
