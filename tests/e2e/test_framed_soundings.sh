#!/usr/bin/env bash
# Soundings, swaths and markers come up framed like any other file: a sonar
# export (.pts), a sounding stream (.sss), a swath stream (.sws), a file of
# latitudes and longitudes (.asc) and a marker file (.point), each opened
# into an empty scene, 3500 m under the sea, from a view far from them.
# The streams take their data over many frames, the first frames only the
# southern rows: the view ends framed on the whole set, its centre of
# interest in the middle of it, the set on screen whole and centred.  The F
# key (a real key press) and ".glwindow frame" frame it again after the
# view was moved, and the framed view is the home view.  Opened with -f, a
# sonar export comes up framed as its pings arrive, and a later load keeps
# that view.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data" "$shots"

# Every set is a wavy sea floor near -3500 m whose rows arrive south first.
# Sonar export: 30 pings (blocks) of 40 soundings, 0.5 m apart: 19.5 x 14.5 m.
awk 'BEGIN { print "export"; print "SOL E: 500000 N: 4200000"
  for (b = 0; b < 30; b++) { for (i = 0; i < 40; i++)
      printf "%.2f %.2f %.2f %d\n", 500000 + 0.5 * i, 4200000 + 0.5 * b, -3500 - 2 * sin(i / 5.0), i
    print "ping" } }' >"$data/sonar.pts"
# Sounding stream: 1200 depths (positive down) on a 2 m grid, 78 x 58 m; the
# feed takes 500 a frame.
awk 'BEGIN { for (j = 0; j < 30; j++) for (i = 0; i < 40; i++)
    printf "%.2f %.2f %.3f\n", 500000 + 2 * i, 4200000 + 2 * j, 3500 + 5 * sin(i / 6.0) * cos(j / 5.0) }' \
  >"$data/feed.xyz"
printf 'Sounding stream\nBEGIN SOUNDING_STREAM\nFNAME feed.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER sa\nPOSITIVE_DEPTH 1\n' \
  >"$data/stream.sss"
# Swath stream: 30 swaths, one a frame, the vessel heading north 2 m a ping,
# each fan 41 soundings 2 m apart across its track: 80 x 58 m, the vessel
# on the surface above it.
awk 'BEGIN { for (k = 0; k < 30; k++) {
    printf "Pos: (easting northing) %.2f %.2f\n", 500040, 4200000 + 2 * k
    print "Attitude: (roll pitch heading heave) 0 0 0 0"
    print "Soundings: 41"
    for (i = 0; i < 41; i++) printf "%.2f %.2f %.2f\n", 500000 + 2 * i, 4200000 + 2 * k, -3500 - 3 * cos(i / 7.0) } }' \
  >"$data/ship.txt"
printf 'BEGIN SWATH_STREAM\nFNAME %s\nFTYPE ascii\nRESOLUTION 2\nHANDLER s\n' "$data/ship.txt" >"$data/ship.sws"
# Latitudes and longitudes: 50 x 50 lines 0.00005 degrees (5 m) apart,
# 245 x 245 m; up to 1000 lines are taken a drawing pass.
awk 'BEGIN { for (j = 0; j < 50; j++) for (i = 0; i < 50; i++)
    printf "%.5f %.5f %.2f\n", 5 + 0.00005 * i, 37.8 + 0.00005 * j, -3500 - 10 * sin(i / 8.0) }' >"$data/track.asc"
# Markers: twelve red cones on sticks over 1200 x 400 m.
awk 'BEGIN { print "BEGIN POINTS 1.0"; print "COUNT 12"; print "XYZC"; print "ORIGIN 500000 4200000 -3500"
  for (j = 0; j < 3; j++) for (i = 0; i < 4; i++) printf "%d %d %d R\n", 400 * i, 200 * j, -10 * i }' \
  >"$data/marks.point"

# The sets' boxes (x0 x1 y0 y1 z0 z1, metres from each set's first point or
# origin, which the empty scene puts at 0 0 0).
cat >"$KV_TMP/sets.tcl" <<'TCL'
set sets {
    sonar.pts    {0 19.5 0 14.5 -3502 -3498}
    stream.sss   {0 78 0 58 -5 5}
    track.asc    {0 245 0 245 -3510 -3490}
    marks.point  {-2 1202 -2 402 -80 1}
    ship.sws     {-40 40 0 58 -3503 3}
}
set widgetVisible -1
.glwindow bgcolor #000000
proc view {{cls C}} { return [kv posable get Window.main ${cls}xyzphs] }
proc sameView {a b} {
    if {[llength $a] != 6 || [llength $b] != 6} { return 0 }
    foreach x $a y $b { if {abs($x - $y) > 1e-3 * (1.0 + abs($y))} { return 0 } }
    return 1
}
# The box {x0 y0 x1 y1} (widget pixels) of the lit pixels of a shot.
proc litBox {shot} {
    lassign [glOrigin] ox oy
    set crop [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy
    if {[catch {exec convert $shot -crop $crop +repage -fx {r + g + b > 0.3 ? 1 : 0} -format {%@} info:} box]} {
        return {0 0 0 0}
    }
    if {![regexp {(\d+)x(\d+)\+(\d+)\+(\d+)} $box -> w h x y]} { return {0 0 0 0} }
    return [list $x $y [expr {$x + $w}] [expr {$y + $h}]]
}
# Runs script once the view has stayed the same for 1.5 s (a stream's
# framing follows its data as they arrive, so the view settles once they
# are all in) and the window has refined, at most 90 s on: a loaded machine
# feeds a stream's frames slowly, and a fixed wait caught it half-fed.
proc afterFramed {script {last {}} {since 0} {deadline 0}} {
    set now [clock milliseconds]
    if {$deadline == 0} { set deadline [expr {$now + 90000}] }
    set v [view]
    if {$v ne $last} { set since $now }
    if {$now - $since >= 1500 || $now > $deadline} {
        afterRefined 0 $script
        return
    }
    after 100 [list afterFramed $script $v $since $deadline]
}
proc pressKey {key} {
    focus -force .glwindow
    update
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + 20}] [expr {$oy + 20}] key $key
}
# The view's centre of interest in the middle of the set's box, and the set
# on screen whole, centred and large; the home view is the framed one.
proc checkFramed {file box shot} {
    lassign $box x0 x1 y0 y1 z0 z1
    lassign [view] x y z pitch
    set span [expr {max($x1 - $x0, $y1 - $y0, $z1 - $z0)}]
    puts "$file view [view] box $box"
    # The line of sight, from the south and above, passes through the
    # middle of the box: the view's position lies on it.
    set dx [expr {$x - ($x0 + $x1) / 2.0}]
    set dy [expr {$y - ($y0 + $y1) / 2.0}]
    set dz [expr {$z - ($z0 + $z1) / 2.0}]
    set a [expr {(90.0 - $pitch) * acos(-1) / 180.0}]
    set off [expr {hypot($dx, $dy * sin($a) - $dz * cos($a))}]
    check $file-centre [expr {$off < 0.1 * $span}] "$off from the middle, span $span"
    check $file-home [sameView [view H] [view]] [view H]
    snap $shot
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    lassign [litBox $shot] a b c d
    puts "$file lit $a $b $c $d of $w x $h"
    check $file-on-screen [expr {($c - $a > 0.5 * $w || $d - $b > 0.5 * $h) && $a > 0 && $c < $w && $b > 0 && $d < $h}] \
        "$a $b $c $d"
    check $file-centred [expr {abs(($a + $c) / 2.0 - $w / 2.0) < 0.1 * $w && abs(($b + $d) / 2.0 - $h / 2.0) < 0.15 * $h}] \
        "$a $b $c $d"
}
# The window that follows a swath stream is put behind the main one, and
# its view's picture in the main window is switched off: what is left on
# screen is the data.
proc quietSubwindows {} {
    foreach {ident path} [array get ::toglPath] {
        if {$ident in {main cluted}} continue
        foreach part {proxy tethers flagpole} { $path inParent $part show 0 }
    }
    raise .
    kv posable set Window.main xyzphs {*}[view]
}
TCL

# Each set opened into the emptied scene from a view far away, looked at
# once its data have come; then moved away and framed with F, moved again
# and framed with the window's command.
kv_tcl KV_TMP="$KV_TMP" data="$data" shots="$shots" <<'TCL'
source $KV_TMP/sets.tcl
proc next {rest} {
    if {![llength $rest]} { puts DONE; exit 0 }
    clearAll
    kv posable set Window.main xyzphs -30000 70000 500 60 120 2
    kv openobject [file join $::data [lindex $rest 0]]
    afterFramed [list look {*}$rest]
}
proc look {file box args} {
    quietSubwindows
    afterRefined 300 [list looked $file $box {*}$args]
}
proc looked {file box args} {
    checkFramed $file $box $::shots/$file.png
    set ::framed [view]
    kv posable set Window.main xyzphs 9000 -4000 300 10 200 0.3
    pressKey F
    afterRefined 300 [list keyed $file $args]
}
proc keyed {file rest} {
    check $file-frame-key [sameView [view] $::framed] "[view] / $::framed"
    kv posable set Window.main xyzphs 1 2 3 4 5 6
    check $file-frame-command [expr {![catch {.glwindow frame}] && [sameView [view] $::framed]}] [view]
    next $rest
}
afterRefined 500 [list next $sets]
TCL
expect_checks 30
expect_line DONE
expect_no_out "bgerror"
[ "$failures" -eq 0 ] || { echo "--- stdout of the first run ---"; echo "$KV_OUT"; }

# Opened by itself with -f, the export comes up framed as its pings arrive.
kv_tcl KV_TMP="$KV_TMP" data="$data" shots="$shots" -- -f "$data/sonar.pts" <<'TCL'
source $KV_TMP/sets.tcl
afterFramed {
    checkFramed f-sonar.pts [dict get $sets sonar.pts] $::shots/f-sonar.png
    # A later load keeps the view, as into any scene that has objects.
    set framed [view]
    kv loadobject $::data/marks.point
    afterRefined 500 {
        check f-later-load-keeps [sameView [view] $framed] "[view] / $framed"
        puts DONE
        exit 0
    }
}
TCL
expect_checks 5
expect_line DONE
expect_no_out "bgerror"
finish
