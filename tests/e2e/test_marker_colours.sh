#!/usr/bin/env bash
# Point markers show the colour their letter asks for: red, green, yellow
# and grey markers, framed in the view, read back from the screen in those
# colours, on the cone and on the stick, whichever side faces the light.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
shots="$KV_TMP/shots"
mkdir -p "$shots"
cat >"$data/sites.point" <<'POINTS'
BEGIN POINTS 1.0
COUNT 4
XYZDCT
LOCAL_ORIGIN 500000 7000000 -4500
0 0 0 3 R "red site"
30 30 0 3 G "green site"
60 60 0 3 Y "yellow site"
90 90 0 3 E "grey site"
POINTS

kv_tcl_file data="$data" shots="$shots" <<'TCL'
# The brightest red, green and blue (0..1) in a 7 x 7 square about where
# the view shows the world point: a stick is one pixel wide.
proc peakAt {file x y z} {
    lassign [.glwindow plotPoint world $x $y $z] sx sy
    lassign [glOrigin] ox oy
    set geometry 7x7+[expr {$ox + int($sx) - 3}]+[expr {$oy + int($sy) - 3}]
    return [exec convert $file -crop $geometry +repage -format {%[fx:maxima.r] %[fx:maxima.g] %[fx:maxima.b]} info:]
}
kv loadobject $data/sites.point
pause 300
.glwindow frame
afterRefined 500 {
    snap $::shots/sites.png
    foreach {letter x y want} {
        R 0 0 {1.0 0.2 0.2}
        G 30 30 {0.2 0.8 0.2}
        Y 60 60 {0.9 1.0 0.0}
        E 90 90 {0.6 0.6 0.6}
    } {
        # The middle of the cone, and the stick 20 m below it.
        foreach part {cone stick} z {0 -20} {
            set got [expr {$part eq "cone" ? [colourAt $::shots/sites.png $x $y $z 2] : [peakAt $::shots/sites.png $x $y $z]}]
            set ok 1
            foreach g $got w $want {if {abs($g - $w) > 0.08} {set ok 0}}
            check $letter-$part $ok "$got, asked for $want"
        }
    }
    set ::done 1
}
vwait ::done
puts DONE
exit 0
TCL
expect_done 8
expect_no_out "bgerror"
finish
