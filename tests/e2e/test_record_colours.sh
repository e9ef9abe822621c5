#!/usr/bin/env bash
# Colours given per record in red, green and blue columns, seen from above
# through the running viewer: points, lines and triangles each in pure red,
# green and blue at known places, and a constant RGB colour; at each
# record's place on the screen its own channel is the one that shows.  A
# reader that took the columns in another order would paint blue for red.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data" "$shots"

# Red at x 0, green at x 300, blue at x 600; points along y 0; lines and
# triangles (squares of two) coloured by their NEW lines along y 300 and
# 600, and by the columns of each of their points along y 900 and 1200; a
# constant orange square (1, 0.5, 0) at x 900, y 600.
/usr/bin/python3 - "$data" <<'PY'
import sys
d = sys.argv[1]
rgb = [(0, "1 0 0"), (300, "0 1 0"), (600, "0 0 1")]
with open(d + "/points.gdp", "w") as f:
    f.write("BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nSIZE CONSTANT 10\nDROP_LINE OFF\n"
            "LOCAL_ORIGIN 0 0 0\n")
    for x, c in rgb:
        f.write("%d 0 0 %s\n" % (x, c))
with open(d + "/lines.gdl", "w") as f:
    f.write("BEGIN DATA_LINES 1.0\nN_RECORDS 3\nXYZ\nCOLOR PER_RECORD RGB_COLUMNS\nLOCAL_ORIGIN 0 0 0\n")
    for x, c in rgb:
        f.write("NEW 2 %s\n%d 250 0\n%d 350 0\n" % (c, x, x))
with open(d + "/squares.gdt", "w") as f:
    f.write("BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 3\nXYZ\nCOLOR PER_RECORD RGB_COLUMNS\nNORMALS UP\nLOCAL_ORIGIN 0 0 0\n")
    for x, c in rgb:
        f.write("NEW 4 %s\n" % c)
        for dx, dy in ((-50, -50), (-50, 50), (50, -50), (50, 50)):
            f.write("%d %d 0\n" % (x + dx, 600 + dy))
with open(d + "/pointwise.gdl", "w") as f:
    f.write("BEGIN DATA_LINES 1.0\nN_RECORDS 3\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nLOCAL_ORIGIN 0 0 0\n")
    for x, c in rgb:
        f.write("NEW 2\n%d 850 0 %s\n%d 950 0 %s\n" % (x, c, x, c))
with open(d + "/pointwise.gdt", "w") as f:
    f.write("BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 3\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nNORMALS UP\nLOCAL_ORIGIN 0 0 0\n")
    for x, c in rgb:
        f.write("NEW 4\n")
        for dx, dy in ((-50, -50), (-50, 50), (50, -50), (50, 50)):
            f.write("%d %d 0 %s\n" % (x + dx, 1200 + dy, c))
with open(d + "/orange.gdt", "w") as f:
    f.write("BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT RGB 1 0.5 0\nNORMALS UP\nLOCAL_ORIGIN 0 0 0\n"
            "NEW 4\n850 550 0\n850 650 0\n950 550 0\n950 650 0\n")
PY

kv_tcl data="$data" shots="$shots" <<'TCL'
.glwindow bgcolor #000000
set widgetVisible 0
foreach f {points.gdp lines.gdl squares.gdt pointwise.gdl pointwise.gdt orange.gdt} { kv loadobject $::data/$f }
kv posable set Window.main xyzphs 450 600 0 90 0 0.5
# The channel (0 red, 1 green, 2 blue) that clearly leads in a colour, or -1.
proc leading {rgb} {
    for {set c 0} {$c < 3} {incr c} {
        set v [lindex $rgb $c]
        set others [lreplace $rgb $c $c]
        if {$v > 0.02 && $v > 3 * [lindex $others 0] && $v > 3 * [lindex $others 1]} { return $c }
    }
    return -1
}
afterRefined 800 {
    set shot $::shots/colours.png
    snap $shot
    foreach {kind y} {points 0 lines 300 squares 600 pointwise-lines 900 pointwise-squares 1200} {
        foreach {x channel} {0 0 300 1 600 2} {
            # The mean {r g b} of a 9-pixel square about world (x, y, 0).
            set rgb [colourAt $shot $x $y 0 4]
            check $kind-$x [expr {[leading $rgb] == $channel}] $rgb
        }
    }
    lassign [colourAt $shot 900 600 0 4] r g b
    check orange [expr {$r > 0.3 && $g > 0.3 * $r && $g < 0.7 * $r && $b < 0.1 * $r}] "$r $g $b"
    puts DONE
    exit 0
}
TCL
expect_checks 16
expect_line DONE
finish
