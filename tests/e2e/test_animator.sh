#!/usr/bin/env bash
# Animators in the running viewer: kv animator create, tellObject, list and
# delete; the main view following a pose state over idle ticks and let go
# of after delete; a path animator kept above a GUTM that is then deleted;
# kv address delete of an ownerless pose state; and the joystick's
# start-up message on a machine without one.
. "$(dirname "$0")/lib.sh"
kv_use_conf

flat="$KV_TMP/flat.gutm"
{
  printf 'BEGIN GUTM 1.1\nCOLS_ROWS 3 3\nCELLSIZE 100\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n'
  printf '20 20 20 20 20 20 20 20 20\n'
} >"$flat"

kv_tcl flat="$flat" <<'TCL'
proc try {script} { set code [catch {uplevel 1 $script} result]; return "$code <$result>" }
proc x {pose} { return [lindex [kv posable get $pose x] 0] }
proc moving {} { return [kv tellObject Window.main continuousChange] }
# Runs script after n passes of 20 ms.
proc afterTicks {n script} {
    if {$n <= 0} { after 0 $script; return }
    after 20 [list afterTicks [expr {$n - 1}] $script]
}
kv posable set Window.main xyz 0 0 500
kv posable create .Posable target
kv posable set target xyz 100 0 500
puts "types=[try {kv animator types}]"
puts "badtype=[try {kv animator create .Animator f Imitating Window.main}]"
puts "create=[try {kv animator create .Animator follow ImitatingAnimator Window.main target}]"
puts "effect=[try {kv tellObject .Animator.follow effect xyz}]"
puts "speed=[try {kv tellObject .Animator.follow speed 1}]"
puts "words=[try {kv tellObject .Animator.follow list}]"
puts "list=[try {kv animator list}]"
puts "badpose=[try {kv tellObject .Animator.follow base nowhere}]"
check held [expr {[moving] == 1}]
whenTrue {[x Window.main] > 0} {
    set x1 [x Window.main]
    check moving [expr {$x1 > 0 && $x1 < 100}] $x1
    # Faster: the rest of the way in a tick or two.
    kv tellObject .Animator.follow speed 1000
    whenTrue {[near [x Window.main] 100 0.01]} {
        check reached [near [x Window.main] 100 0.01] [x Window.main]
        puts "delete=[try {kv animator delete follow}]"
        puts "listed=[try {kv animator list}]"
        check released [expr {[moving] == 0}]
        kv posable set target xyz 300 0 500
        afterTicks 10 {
            check still [near [x Window.main] 100 0.01] [x Window.main]
            surface
        }
    }
}
proc surface {} {
    kv loadobject $::flat
    kv posable create .Posable walker
    kv posable create .Posable rider
    kv posable set walker xyz 100 100 0
    puts "path=[try {kv animator create .Animator ride PathAnimator rider}]"
    puts "wrapper=[try {kv tellObject .Animator.ride wrapper walker}]"
    puts "peffect=[try {kv tellObject .Animator.ride effect xyz}]"
    puts "above=[try {kv tellObject .Animator.ride stayabove Object.flat_gutm 50}]"
    puts "notobject=[try {kv tellObject .Animator.ride stayabove target 50}]"
    puts "above2=[try {kv tellObject .Animator.ride stayabove Object.flat_gutm 50}]"
    whenTrue {[lindex [kv posable get rider z] 0] > 0} {
        set z [lindex [kv posable get rider z] 0]
        check clearance [expr {$z >= 69.99}] $z
        puts "gone=[try {kv deleteobject [lindex [lindex [.side.objects get 0 end] end] 0]}]"
        whenTrue {[lindex [kv posable get rider z] 0] < 1} {
            set z [lindex [kv posable get rider z] 0]
            check surface-let-go [near $z 0 0.01] $z
            puts "halfmade=[try {kv animator create .Animator half ImitatingAnimator rider nowhere}]"
            puts "halflist=[try {kv animator list}]"
            kv posable delete walker
            puts "delhalf=[try {kv animator delete half}]"
            puts "delride=[try {kv animator delete .Animator.ride}]"
            puts "addrdel=[try {kv address delete .Posable.target}]"
            puts "posables=[try {kv posable list}]"
            afterTicks 5 { exit 0 }
        }
    }
}

TCL
expect_rc 0
expect_checks 7
expect_err_line "No joystick detected"
expect_line "types=0 <ImitatingAnimator PathAnimator>"
expect_line 'badtype=1 <Invalid animator type Imitating.  Use "kv animator types" to list valid types.'
expect_line "create=0 <>"
expect_line "effect=0 <>"
expect_line "speed=0 <>"
expect_line "words=0 <speed effect base offset resultant operand list>"
expect_line "list=0 <.Animator.follow>"
expect_line "badpose=1 <Invalid posable: nowhere>"
expect_line "delete=0 <>"
expect_line "listed=0 <>"
expect_line "path=0 <>"
expect_line "wrapper=0 <>"
expect_line "peffect=0 <>"
expect_line "above=0 <>"
expect_line "notobject=1 <target is not a valid object>"
expect_line "above2=0 <>"
expect_line "gone=0 <>"
expect_line "halfmade=1 <Invalid posable: nowhere>"
expect_line "halflist=0 <.Animator.ride .Animator.half>"
expect_line "delhalf=0 <>"
expect_line "delride=0 <>"
expect_line "addrdel=0 <>"
expect_no_out "bgerror"
expect_no_out ".Posable.target"
# The demo with an animator, as the user guide opens it: the probe flies towards
# the point the view looks at, 250 m above it.
demo="$KV_TMP/demo"
python3 "$KV_ROOT/data/make_seafloor.py" "$demo" >/dev/null
cp "$KV_ROOT"/data/demo_follow.zeb "$KV_ROOT"/data/demo_follow.tcl "$KV_ROOT"/data/demo_view.tcl \
  "$KV_ROOT"/data/probe.sample "$demo/"
kv_tcl -- -f "$demo/demo_follow.zeb" <<'TCL'
proc gap {} {
    lassign [kv posable get Object.probe xyz] px py pz
    lassign [kv posable get Window.main xyz] vx vy vz
    return [expr {hypot($px - $vx, $py - $vy)}]
}
after 500 {
    set g1 [gap]
    after 1500 {
        set g2 [gap]
        check demo-probe-approaches [expr {$g2 < $g1}] "$g1 -> $g2"
        # The seafloor and the probe, and none of the demo's other objects.
        set names [lmap row [.side.objects get 0 end] {lindex $row 2}]
        check demo-follow-objects [expr {$names eq {seafloor probe}}] $names
        puts "demo=[kv animator list]"
        exit 0
    }
}
TCL
expect_rc 0
expect_checks 2
expect_line "demo=.Animator.probeFollows"
expect_no_out "bgerror"
finish
