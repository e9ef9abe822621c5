#!/usr/bin/env bash
# The viewer's own steps after its decoder has answered (reading a grid as
# it stands from its file, taking its cells into heights) keep the window
# answering and give way to Escape.  KV_WORK_SLICE makes those steps run in
# slices of 64 cells and count as long from the first, so a small grid
# takes many slices: while they run the status line shows "Reading
# steps.tif N%", timers run, and a real Escape key gives the load up; the
# status line and Help > Messages say so and the scene holds what it held
# before.  The same grid loads whole when nobody presses a key.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
# Uncompressed UTM grids: the decoder answers where their samples lie and
# the viewer reads them itself.
gdal_create -q -of GTiff -outsize 256 256 -bands 1 -ot Float32 -burn 5 -a_srs EPSG:32619 \
  -a_ullr 400000 4502560 402560 4500000 "$data/steps.tif"
gdal_create -q -of GTiff -outsize 16 16 -bands 1 -ot Float32 -burn 7 -a_srs EPSG:32619 \
  -a_ullr 400000 4500160 400160 4500000 "$data/first.tif"
export KV_WORK_SLICE=64

kv_tcl data="$data" <<'TCL'
after 500 {
    kv loadobject $data/first.tif
    set before [.side.objects get 0 end]
    update
    set ::seen {}
    set ::stage watching
    set ::timerRuns 0
    proc watch {} {
        incr ::timerRuns
        set text [.status cget -text]
        if {[lsearch -exact $::seen $text] < 0} {lappend ::seen $text}
        if {$::stage eq "watching" && [string match "Reading steps.tif *%" $text]} {
            set ::stage sent
            set ::runsAtEscape $::timerRuns
            exec xdotool key Escape
        }
        after 5 watch
    }
    focus -force .
    watch
    kv loadobject $data/steps.tif
    after cancel watch
    check progress-shown [expr {[llength [lsearch -all -glob $::seen "Reading steps.tif *%"]] > 0}] $::seen
    check escape-sent [expr {$::stage eq "sent"}] $::seen
    set status [.status cget -text]
    check status-given-up [string match "Load failed:*steps.tif*the load was given up*" $status] $status
    set kept [lsearch -all -inline $::messageList "*steps.tif*the load was given up*"]
    check messages-keep-it [expr {[llength $kept] == 1}] $::messageList
    check scene-as-before [expr {[.side.objects get 0 end] eq $before}] "[.side.objects get 0 end] / $before"
    # Loaded again once the viewer's idle loop has run on (a user's next
    # File > Load): with no key pressed it loads whole.
    set ::passAtGiveUp $::idleProcPending
    proc retry {} {
        if {$::idleProcPending eq $::passAtGiveUp} {
            after 10 retry
            return
        }
        kv loadobject $::data/steps.tif
        check loaded-whole [expr {[.side.objects size] == 2}] [.side.objects get 0 end]
        puts DONE
        exit 0
    }
    retry
}
TCL
expect_done 6
finish
