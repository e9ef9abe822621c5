#!/usr/bin/env bash
# A large conversion through the running viewer: 24 million output nodes from
# a small geographic grid.  While it resamples, the window answers: a timer
# set before the load fires during it and sees the progress in the status
# line, and a kv command run from it is refused as busy rather than loading
# under the load's feet.  The progress lines reach standard output, and the
# heights are the bilinear blend of the source.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"

# Nodes of 0.0005 degrees over 3 x 2 degrees: 6000 x 4000 nodes.  The source
# is the plane 10 x + y, so every blend is exact.
printf 'BEGIN GUTM 1.1\nCELLSIZE 0.0005\nPROJECT IDENTITY BILINEAR\nBEGIN CONVERSION_GRID 1.0\nCOLS_ROWS 4 3\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\n0 10 20 30\n1 11 21 31\n2 12 22 32\nEND\n' \
  >"$data/large.gutm"

kv_tcl data="$data" <<'TCL'
after 500 {
    set ::loadReturned 0
    after 0 {
        set ::atTimer [list $::loadReturned [.status cget -text]]
        set ::busy [catch {kv getOrigin} ::busyMessage]
    }
    kv loadobject $data/large.gutm
    set ::loadReturned 1
    check timer-fired-during-load [expr {[info exists ::atTimer] && [lindex $::atTimer 0] == 0}] [array get ::]
    check status-showed-progress [string match {Resampl*} [lindex $::atTimer 1]] $::atTimer
    check kv-refused-while-busy [expr {$::busy && [string match {kv getOrigin: busy: Resampling large.gutm is not done yet} $::busyMessage]}] $::busyMessage
    check status-at-end [expr {[.status cget -text] eq {Loaded large.gutm}}] [.status cget -text]
    check loaded [expr {[llength [.side.objects get 0 end]] == 1}] [.side.objects get 0 end]
    # 10 x + y + 1 (the offset lifts the lowest value to 1).
    foreach {x y} {0 0  1.5 0.5  2.25 1.75  2.9995 1.9995} {
        set want [expr {10 * $x + $y + 1}]
        set got [kv tellObject large_gutm getat $x $y]
        check height-$x-$y [expr {abs($got - $want) < 1e-3}] "$got $want"
    }
    puts DONE
    exit 0
}
TCL
expect_checks 9
expect_line DONE
expect_out "Resampling 6000 x 4000 nodes on "
expect_line "Resampled 100%"
expect_no_out "bgerror"
finish
