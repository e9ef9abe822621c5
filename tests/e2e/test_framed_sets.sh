#!/usr/bin/env bash
# Tables of lines, triangles and points, each opened into an empty scene,
# come up framed on their own box: 8 km east-west by 600 m north-south, the
# view's centre of interest at the middle of the set, the set wide across
# the window and centred in it, background above and below.  A set whose x
# and y were swapped in its box would be framed on a tall, narrow box far
# west and north of itself.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data" "$shots"

# Every set spans x 1000 ... 9000 and y 200 ... 800 at height 0, in white.
/usr/bin/python3 - "$data" <<'PY'
import sys
d = sys.argv[1]
corners = [(1000, 200), (9000, 200), (9000, 800), (1000, 800)]
with open(d + "/set.gdl", "w") as f:
    f.write("BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\nLOCAL_ORIGIN 0 0 0\n")
    f.write("NEW 5\n" + "".join("%d %d 0\n" % c for c in corners + corners[:1]))
    f.write("NEW 2\n1000 200 0\n9000 800 0\n")
with open(d + "/set.gdt", "w") as f:
    f.write("BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE W\nNORMALS UP\nLOCAL_ORIGIN 0 0 0\n")
    f.write("NEW 4\n1000 200 0\n1000 800 0\n9000 200 0\n9000 800 0\n")
with open(d + "/set.gdp", "w") as f:
    pts = [(x, y) for x in range(1000, 9001, 500) for y in (200, 500, 800)]
    f.write("BEGIN DATA_POINTS 1.0\nN_RECORDS %d\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 4\nLOCAL_ORIGIN 0 0 0\n" % len(pts))
    f.write("".join("%d %d 0\n" % p for p in pts))
PY

kv_tcl data="$data" shots="$shots" <<'TCL'
.glwindow bgcolor #000000
set widgetVisible 0
# The box {x0 y0 x1 y1} (widget pixels) of the lit pixels of a shot.
proc litBox {shot} {
    lassign [glOrigin] ox oy
    set crop [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy
    if {[catch {exec convert $shot -crop $crop +repage -fx {r + g + b > 0.6 ? 1 : 0} -format {%@} info:} box]} { return {0 0 0 0} }
    if {![regexp {(\d+)x(\d+)\+(\d+)\+(\d+)} $box -> w h x y]} { return {0 0 0 0} }
    return [list $x $y [expr {$x + $w}] [expr {$y + $h}]]
}
proc next {files} {
    if {![llength $files]} { puts DONE; exit 0 }
    kv clearScene
    afterRefined 100 [list open $files]
}
# Into the emptied scene, from a view far from every set.
proc open {files} {
    set file [lindex $files 0]
    check $file-alone [expr {[.side.objects size] == 0}] [.side.objects get 0 end]
    kv posable set Window.main xyzphs -3000 7000 500 60 120 2
    kv openobject $::data/$file
    afterRefined 300 [list look $file [lrange $files 1 end]]
}
proc look {file rest} {
    lassign [kv posable get Window.main xyz] x y z
    puts "$file view $x $y $z"
    check $file-centre-x [expr {abs($x - 5000) < 400}] $x
    check $file-centre-y [expr {abs($y - 500) < 400}] $y
    snap $::shots/$file.png
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    lassign [litBox $::shots/$file.png] x0 y0 x1 y1
    puts "$file box $x0 $y0 $x1 $y1 of $w x $h"
    check $file-wide [expr {$x1 - $x0 > 0.7 * $w && $x0 > 0.01 * $w && $x1 < 0.99 * $w}] "$x0 $x1 of $w"
    check $file-centred [expr {abs(($x0 + $x1) / 2.0 - $w / 2.0) < 0.05 * $w && abs(($y0 + $y1) / 2.0 - $h / 2.0) < 0.1 * $h}] "$x0 $y0 $x1 $y1"
    check $file-flat [expr {$y1 - $y0 < 0.5 * $h}] "$y0 $y1 of $h"
    next $rest
}
afterRefined 500 {next {set.gdl set.gdt set.gdp}}
TCL
expect_checks 18
expect_line DONE
finish
