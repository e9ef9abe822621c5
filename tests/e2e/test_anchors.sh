#!/usr/bin/env bash
# Window anchors through the running viewer: a sub-window's view shown in
# the main window as a marker, its inParent settings printed back, a button-1
# drag of the anchor moving the sub-window's view, and a double click on a
# minimized sub-window's marker restoring it.
. "$(dirname "$0")/lib.sh"
kv_use_conf
shot="$KV_TMP/shot"

kv_tcl shot="$shot" <<'TCL'
proc px {v} {return [expr {int(round($v))}]}
kv posable set Window.main ps 90 1
.glwindow createSubwindow
set sub $toglPath(sub0)
kv posable set Window.sub0 xyz 300 200 0
# Keep the sub-window's own widget away from the main window's marker.
catch {wm geometry [winfo toplevel $sub] +900+700}

set settings {}
foreach {object action value} {proxy show {} proxy show 0 proxy show -1 proxy show 7 proxy show -2 proxy pick 0 proxy pick {}
        tethers show 0 flagpole show 256 proxy strength {} proxy strength 0.6 proxy strength -1 tethers strength 0
        flagpole strength {}} {
    lappend settings [$sub inParent $object $action {*}$value]
}
check settings [expr {$settings eq {1 0 1 1 1 0 0 0 0 0.300000 0.600000 0.600000 0.000000 0.500000}}] $settings
check usage [expr {[catch {$sub inParent proxy} m] && $m eq "usage: $sub inParent {proxy|tethers|flagpole} {show|pick|strength} \[<val>\]"}] $m
check bad-object [expr {[catch {$sub inParent fins show} m] && $m eq {Invalid argument fins.  Must be proxy, tethers, or flagpole.}}] $m
check bad-action [expr {[catch {$sub inParent tethers pick} m] && $m eq {pick is not a valid action for tethers.Use show or strength}}] $m
check bad-value [expr {[catch {$sub inParent proxy show lots} m] && [string match {expected a number*} $m]}] $m
$sub inParent proxy pick 1
$sub inParent flagpole show 1
# Without the fins the flag stands alone above the view position.
$sub inParent proxy show 0

afterRefined 500 {
    set q [.glwindow plotPoint world 300 200 0]
    lassign $q qx qy qd
    set region [list [expr {[px $qx] - 6}] [expr {[px $qy] - 46}] 12 40]
    snap $shot-flag.png
    set flag [brightFraction $shot-flag.png {*}$region]
    $sub inParent flagpole show 0
    .glwindow postredisplay
    afterRefined 300 {
        snap $shot-noflag.png
        set none [brightFraction $shot-noflag.png {*}$region]
        check marker-drawn [expr {$flag > $none + 0.02}] "$flag $none"
        $sub inParent flagpole show 1
        drag
    }
}

proc drag {} {
    lassign [.glwindow plotPoint world 300 200 0] qx qy qd
    .glwindow mouse [px $qx] [px $qy] 0 1 0
    set to [list [expr {[px $qx] + 40}] [expr {[px $qy] + 30}]]
    .glwindow motion {*}$to 0 0
    set want [.glwindow plotPoint screen {*}$to $qd]
    set got [kv posable get Window.sub0 xyz]
    .glwindow mouse {*}$to 0 1 1
    check dragged [expr {[near [lindex $got 0] [lindex $want 0] 1.0] && [near [lindex $got 1] [lindex $want 1] 1.0]}] "$got / $want"
    .glwindow motion [expr {[lindex $to 0] + 50}] [lindex $to 1] 0 0
    check released [expr {[kv posable get Window.sub0 xyz] eq $got}] [kv posable get Window.sub0 xyz]

    set ::restored 0
    trace add execution subwindowRestore enter {set ::restored 1 ;#}
    $::sub minimize
    afterRefined 300 {
        lassign [.glwindow plotPoint world {*}[lrange [kv posable get Window.sub0 xyz] 0 2]] qx qy qd
        set at [list [px $qx] [expr {[px $qy] - 20}]]
        .glwindow mouse {*}$at 0 1 0
        .glwindow mouse {*}$at 0 1 1
        check single-click-stays [expr {$::restored == 0}]
        .glwindow mouse {*}$at 0 1 0
        .glwindow mouse {*}$at 0 1 1
        check double-click-restores [expr {$::restored == 1}]
        puts DONE
        exit 0
    }
}
TCL
expect_done 9
finish
