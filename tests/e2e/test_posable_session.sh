#!/usr/bin/env bash
# Pose states, couplings and the session recorder in the running viewer:
# kv posable on an object, free states and the main view; a coupling that
# follows through the idle pass; a recorded session (widget commands, pose
# lines, time and bookmark lines) played back to the same poses; bad input.
. "$(dirname "$0")/lib.sh"

kv_use_conf "$KV_TMP/conf"
sample="$KV_TMP/boat.sample"
printf 'A boat\n10 20 0\n' >"$sample"  # placed at the origin
session="$KV_TMP/session.tcl"

kv_tcl sample="$sample" session="$session" <<'TCL'
update
pause 200
kv loadobject $sample
set boat Object.boat_sample
check list [expr {[lsearch [kv posable list] .Posable.Object] >= 0 && [lsearch [kv posable list] .Posable.Window] >= 0}] [kv posable list]
check objectListed [expr {[lsearch [kv posable list Object] .Posable.$boat] >= 0}] [kv posable list Object]

# Free states and a coupling: the follower keeps its offset (15, 20, 0) to
# the boat, which stands at the origin.
kv posable create .Posable follower
kv posable create .Posable {odd [exit 7] name}
kv posable set follower xy 15 20
kv posable couple follower to $boat t
kv posable set $boat x 30
.glwindow idleCallBack
check coupled [expr {[kv posable get follower xy] eq {45.000000 20.000000}}] [kv posable get follower xy]
check coupleBad [expr {[catch {kv posable couple follower to $boat {T x}} m] && [string match {Bad coupling-type string.*} $m]}] $m
check badName [expr {[catch {kv posable get nothing x} m] && $m eq {Invalid posable: nothing}}] $m
check owned [expr {[catch {kv posable delete $boat} m] && [string match {Cannot delete *} $m]}] $m

# Record a session.
set recorderResolution 0
.glwindow recorder record $session
check recording [expr {$recordingState == 1}] $recordingState
kv posable set $boat xyz 1 2 3
kv posable set {odd [exit 7] name} hs 30 2
kv posable set Window.main Ch 12
.glwindow keyboard 0 0 0 q 1 113
.glwindow recordBookmark Start 0
.glwindow recordTimestamp {}
.glwindow recorder pause
kv posable set $boat x 99
.glwindow recorder record
.glwindow recorder stop
check stopped [expr {$recordingState == 0}] $recordingState

# Elsewhere, then back through playback.
kv posable set $boat xyz 0 0 0
kv posable unset {odd [exit 7] name} hs
kv posable set Window.main Ch 0
.glwindow recorder play $session
check playedBoat [expr {[kv posable get $boat xyz] eq {1.000000 2.000000 3.000000}}] [kv posable get $boat xyz]
check playedOdd [expr {[kv posable get {odd [exit 7] name} hs] eq {30.000000 2.000000}}] [kv posable get {odd [exit 7] name} hs]
check playedView [expr {[kv posable get Window.main h] eq {12.000000}}] [kv posable get Window.main h]
check followerFollowed [expr {[kv posable get follower x] eq {16.000000}}] [kv posable get follower x]
check playMissing [expr {[catch {.glwindow recorder play /nonexistent/none.tcl} m] && $m eq {Error opening /nonexistent/none.tcl.}}] $m
set f [open $session]; set lines [split [string trim [read $f]] \n]; close $f
foreach line $lines { puts "SESSION: $line" }
exit 0
TCL
expect_rc 0
expect_checks 13
expect_no_out "bgerror:"
expect_line "SESSION: kv posable set Object.boat_sample xyz 1.000000 2.000000 3.000000"
expect_line "SESSION: kv posable set {odd [exit 7] name} sh 2.000000 30.000000"
expect_line "SESSION: kv posable set Window.main h 12.000000"
# The coupling's move of the follower is recorded too.
expect_line "SESSION: kv posable set follower xyz 16.000000 22.000000 3.000000"
expect_line "SESSION: .glwindow keyboard 0 0 0 q 1 113"
expect_out "[SESSION BEGUN]"
expect_out "!{1} [Start]"
expect_out "[SESSION PAUSED:"
expect_out "[SESSION ENDED]"
expect_no_out "x 99.000000"

# The same paths as tables, in the running viewer: value descriptors
# against the stored record and the recorded line (the line's letters are
# the components the notice reported); every coupling type; limits inside
# the change bracket of one set; substitution; and a round trip of names
# that Tcl would otherwise split or run.
kv_tcl KV_TMP="$KV_TMP" sample="$sample" <<'TCL'
update
proc recordedBy {script} {
    set file $::KV_TMP/row.tcl
    .glwindow recorder record $file
    set code [catch {uplevel #0 $script} message]
    .glwindow recorder stop
    set f [open $file]; set lines [split [string trim [read $f]] \n]; close $f
    set commands {}
    foreach line $lines { if {![string match #* $line]} { lappend commands $line } }
    return [list $code $commands]
}

# state descriptor values | read-back descriptor, its values | recorded lines
# [| the command's code when it is refused: a value word that is no number]
set rows {
    {free xyz {1 2 3} xyz {1.000000 2.000000 3.000000} {{kv posable set free xyz 1.000000 2.000000 3.000000}}}
    {free hx {90 10} xh {10.000000 90.000000} {{kv posable set free xh 10.000000 90.000000}}}
    {free x {1 2 3} xyz {1.000000 0.000000 0.000000} {{kv posable set free x 1.000000}}}
    {free {Cx y} {4 5} xy {4.000000 5.000000} {{kv posable set free xy 4.000000 5.000000}}}
    {free s 2.5 s 2.500000 {{kv posable set free s 2.500000}}}
    {free prh {1 2 3} phr {1.000000 3.000000 2.000000} {{kv posable set free phr 1.000000 3.000000 2.000000}}}
    {free x 3abc x 0.000000 {} 1}
    {free Hz 5 z 0.000000 {}}
    {Window.main Hz 5 Hz 5.000000 {{kv posable set Window.main Hz 5.000000}}}
    {Window.main Mx 700 Mx 700.000000 {{kv posable set Window.main Mx 700.000000}}}
    {Window.main mz -400 mz -400.000000 {{kv posable set Window.main mz -400.000000}}}
    {Window.main x abc x 0.000000 {} 1}
}
set n 0
foreach row $rows {
    lassign $row name descriptor values readBack expected lines refused
    if {$refused eq {}} { set refused 0 }
    incr n
    if {$name eq "free"} { kv posable create .Posable free }
    lassign [recordedBy [list kv posable set $name $descriptor {*}$values]] code commands
    set got [kv posable get $name $readBack]
    check descriptor$n [expr {$code == $refused && $got eq $expected && $commands eq $lines}] "$row: $code {$got} {$commands}"
    if {$name eq "free"} { kv posable delete free }
}
foreach {name descriptor} {Window.main Hz Window.main Mx Window.main mz} { kv posable unset $name $descriptor }
kv posable create .Posable free
foreach {descriptor values message} {
    xy 9 {Incorrect use of posable subcommand.*}
    xX {} {Bad value descriptor string.*}
    S 2 {Bad value descriptor string.*}
} {
    lassign [recordedBy [list kv posable set free $descriptor {*}$values]] code commands
    check refused$descriptor [expr {$code == 1 && $commands eq {} && [kv posable get free x] eq {0.000000}}] "$code {$commands}"
}
kv posable delete free

# Couplings: B follows A ("couple B to A"); positions, then scales.
proc place {name xyz} { kv posable set $name xyz {*}$xyz }
set couplings {
    T {0 0 0} {5 5 5} {place A {1 2 3}; place B {9 9 9}} {1 2 3} {9 9 9}
    t {10 0 0} {0 0 0} {place A {15 0 0}} {15 0 0} {5 0 0}
    +t {10 0 0} {0 0 0} {place B {1 1 0}} {11 1 0} {1 1 0}
    <T {0 0 0} {3 3 3} {place B {4 4 4}; place A {1 1 1}} {1 1 1} {4 4 4}
    Tt {10 0 0} {0 0 0} {} {10 0 0} {10 0 0}
    lt {0 0 0} {10 0 0} {kv posable set A h 90; set ::afterTurn [kv posable get B xyz]; place A {1 0 0}} {1 0 0} {1 -10 0}
    {T x} {0 0 0} {5 5 5} {} {0 0 0} {5 5 5}
}
foreach {type aAt bAt act aExpected bExpected} $couplings {
    kv posable create .Posable A
    kv posable create .Posable B
    place A $aAt
    place B $bAt
    set code [catch {kv posable couple B to A $type} message]
    uplevel #0 $act
    .glwindow idleCallBack
    set ok [expr {[kv posable get A xyz] eq [format {%f %f %f} {*}$aExpected] && [kv posable get B xyz] eq [format {%f %f %f} {*}$bExpected]}]
    if {$type eq "lt"} { set ok [expr {$ok && $::afterTurn eq {10.000000 0.000000 0.000000}}] }
    if {$type eq "T x"} {
        set ok [expr {$ok && $code == 1 && [string match {Bad coupling-type string.  Must consist of subset*} $message]}]
    } else {
        set ok [expr {$ok && $code == 0}]
    }
    check couple$type $ok "A [kv posable get A xyz] B [kv posable get B xyz] $message"
    kv posable delete A
    kv posable delete B
}
kv posable create .Posable A
kv posable create .Posable B
kv posable set A s 2
kv posable couple B to A +s
kv posable set A s 4
set first [kv posable get B s]
kv posable set B s 3
check couple+s [expr {$first eq {2.000000} && [kv posable get A s] eq {6.000000}}] "$first [kv posable get A s]"
kv posable delete A
kv posable delete B
check couplingsGone [expr {[kv posable list .Coupling] eq {}}] [kv posable list .Coupling]

# Limits: one set is one bracket, clamped at its end before it is recorded.
kv posable set Window.main mz 10
lassign [recordedBy {kv posable set Window.main xz 3 5}] code commands
check clampAtBracketEnd [expr {[kv posable get Window.main xz] eq {3.000000 10.000000} && $commands eq {{kv posable set Window.main xz 3.000000 10.000000}}}] "[kv posable get Window.main xz] $commands"
kv posable unset Window.main mz
kv posable set Window.main z 5
check limitOff [expr {[kv posable get Window.main z] eq {5.000000}}] [kv posable get Window.main z]
kv posable set Window.main xz 0 0

# Substitution keeps the name, the pose and the couplings.
kv loadobject $::sample
kv posable create .Posable follower
kv posable set Object.boat_sample xyz 1 2 3
kv posable couple follower to Object.boat_sample T
foreach kind {object translate exaggerate} {
    kv posable substitute Object.boat_sample $kind
    set kept [expr {[kv posable type Object.boat_sample] eq $kind && [lsearch [kv posable list Object] .Posable.Object.boat_sample] >= 0 && [kv posable get Object.boat_sample xyz] eq {1.000000 2.000000 3.000000}}]
    kv posable set Object.boat_sample x 8
    kv posable set Object.boat_sample x 1
    check substitute$kind [expr {$kept && [kv posable get follower x] eq {1.000000} && [kv posable list .Coupling] ne {}}] "[kv posable type Object.boat_sample] [kv posable get Object.boat_sample xyz] [kv posable get follower x]"
}

# Names with blanks, braces (balanced or not), brackets, quotes and a line
# break record as one word each and play back without running anything.
set names [list {a b} {brace {inner} c} "open\{ only" {[set ::hacked 1]} {quote "q" $x} "line\nset ::hacked 2"]
set i 0
foreach name $names { kv posable create .Posable $name }
set recorderResolution 0
.glwindow recorder record $::KV_TMP/names.tcl
foreach name $names { kv posable set $name xh [incr i] [expr {$i * 10}] }
.glwindow recorder stop
foreach name $names { kv posable unset $name xh }
.glwindow recorder play $::KV_TMP/names.tcl
set i 0
set ok 1
foreach name $names {
    incr i
    if {[kv posable get $name xh] ne [format {%f %f} $i [expr {$i * 10}]]} { set ok 0; puts "NAME [list $name] [kv posable get $name xh]" }
}
check namesRoundTrip $ok
check namesRanNothing [expr {![info exists ::hacked]}]
set f [open $::KV_TMP/names.tcl]; set lines [split [string trim [read $f]] \n]; close $f
check namesOneLineEach [expr {[llength [lsearch -all $lines {kv posable set *}]] == [llength $names]}] $lines

# A paused playback goes on at "recorder play" and ends at "recorder stop"
# at once (the fallback write only keeps a regression from hanging).
foreach {word expected} {play 1 stop 0} {
    set f [open $::KV_TMP/paused.tcl w]
    puts $f "after 100 {.glwindow recorder $word}\nset recordingState 6\nset ::resumed 1"
    close $f
    unset -nocomplain ::resumed ::late
    set fallback [after 3000 {set ::late 1; set recordingState $recordingState}]
    .glwindow recorder play $::KV_TMP/paused.tcl
    after cancel $fallback
    check paused$word [expr {![info exists ::late] && [info exists ::resumed] == $expected && $recordingState == 0}] "[info exists ::late] [info exists ::resumed] $recordingState"
}
exit 0
TCL
expect_rc 0
expect_checks 34
expect_no_out "bgerror:"
finish
