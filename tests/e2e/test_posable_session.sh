#!/usr/bin/env bash
# Pose states, couplings and the session recorder in the running viewer:
# kv posable on an object, free states and the main view; a coupling that
# follows through the idle pass; a recorded session (widget commands, pose
# lines, time and bookmark lines) played back to the same poses; bad input.
. "$(dirname "$0")/lib.sh"

kv_conf "$KV_TMP/conf"
export KORVEL3D="$KV_TMP/conf"
sample="$KV_TMP/boat.sample"
printf 'A boat\n10 20 0\n' >"$sample"  # placed at the origin
session="$KV_TMP/session.tcl"

kv_run "source [list $KV_ROOT/tests/e2e/lib.tcl]
proc bgerror {m} { puts \"bgerror: \$m\" }
proc pause {ms} { after \$ms {set ::tick 1}; vwait ::tick }
update
pause 200
kv loadobject [list $sample]
set boat Object.boat_sample
check list [expr {[lsearch [kv posable list] .Posable.Object] >= 0 && [lsearch [kv posable list] .Posable.Window] >= 0}] [kv posable list]
check objectListed [expr {[lsearch [kv posable list Object] .Posable.\$boat] >= 0}] [kv posable list Object]

# Free states and a coupling: the follower keeps its offset (15, 20, 0) to
# the boat, which stands at the origin.
kv posable create .Posable follower
kv posable create .Posable {odd [exit 7] name}
kv posable set follower xy 15 20
kv posable couple follower to \$boat t
kv posable set \$boat x 30
.glwindow idleCallBack
check coupled [expr {[kv posable get follower xy] eq {45.000000 20.000000}}] [kv posable get follower xy]
check coupleBad [expr {[catch {kv posable couple follower to \$boat {T x}} m] && [string match {Bad coupling-type string.*} \$m]}] \$m
check badName [expr {[catch {kv posable get nothing x} m] && \$m eq {Invalid posable: nothing}}] \$m
check owned [expr {[catch {kv posable delete \$boat} m] && [string match {Cannot delete *} \$m]}] \$m

# Record a session.
set recorderResolution 0
.glwindow recorder record [list $session]
check recording [expr {\$recordingState == 1}] \$recordingState
kv posable set \$boat xyz 1 2 3
kv posable set {odd [exit 7] name} hs 30 2
kv posable set Window.main Ch 12
.glwindow keyboard 0 0 0 q 1 113
.glwindow recordBookmark Start 0
.glwindow recordTimestamp {}
.glwindow recorder pause
kv posable set \$boat x 99
.glwindow recorder record
.glwindow recorder stop
check stopped [expr {\$recordingState == 0}] \$recordingState

# Elsewhere, then back through playback.
kv posable set \$boat xyz 0 0 0
kv posable unset {odd [exit 7] name} hs
kv posable set Window.main Ch 0
.glwindow recorder play [list $session]
check playedBoat [expr {[kv posable get \$boat xyz] eq {1.000000 2.000000 3.000000}}] [kv posable get \$boat xyz]
check playedOdd [expr {[kv posable get {odd [exit 7] name} hs] eq {30.000000 2.000000}}] [kv posable get {odd [exit 7] name} hs]
check playedView [expr {[kv posable get Window.main h] eq {12.000000}}] [kv posable get Window.main h]
check followerFollowed [expr {[kv posable get follower x] eq {16.000000}}] [kv posable get follower x]
check playMissing [expr {[catch {.glwindow recorder play /nonexistent/none.tcl} m] && \$m eq {Error opening /nonexistent/none.tcl.}}] \$m
set f [open [list $session]]; set lines [split [string trim [read \$f]] \n]; close \$f
foreach line \$lines { puts \"SESSION: \$line\" }
exit 0"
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
finish
