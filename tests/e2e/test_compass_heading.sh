#!/usr/bin/env bash
# The compass through the running viewer, looking straight down: at each
# heading its north mark points where the scene's north is on the screen.
# A red point 1 km north of the centre of interest shows where north is;
# the compass is found as what a shot with it shows and one without it
# does not, and its north end as the side its arrowhead and letter weight.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data" "$shots"
printf 'BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE R\nSIZE CONSTANT 12\nDROP_LINE OFF\nLOCAL_ORIGIN 0 0 0\n0 1000 0\n' >"$data/north.gdp"

kv_tcl data="$data" shots="$shots" <<'TCL'
.glwindow bgcolor #000000
set widgetHScale 0
set widgetVScale 0
kv loadobject $::data/north.gdp
# The widget's part of a shot, as ImageMagick geometry.
proc widgetCrop {} {
    lassign [glOrigin] ox oy
    return [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy
}
# The centroid {x y} (widget pixels) of the white pixels of a mask, given as
# convert's arguments that make it.
proc centroid {args} {
    set text [exec convert {*}$args -verbose -moments info:]
    if {![regexp {Centroid: ([-0-9.]+),([-0-9.]+)} $text -> x y]} { return {0 0} }
    return [list $x $y]
}
# The screen direction (degrees, clockwise from up) from the widget's centre
# to a point {x y}.
proc bearing {xy} {
    set dx [expr {[lindex $xy 0] - [winfo width .glwindow] / 2.0}]
    set dy [expr {[winfo height .glwindow] / 2.0 - [lindex $xy 1]}]
    return [expr {fmod(atan2($dx, $dy) * 180.0 / acos(-1) + 360.0, 360.0)}]
}
proc apart {a b} { return [expr {abs(fmod($a - $b + 540.0, 360.0) - 180.0)}] }
set headings {0 90 270 180 45}
proc next {} {
    if {![llength $::headings]} { puts DONE; exit 0 }
    set ::headings [lassign $::headings ::h]
    set ::widgetCompass 1
    kv posable set Window.main xyzphs 0 0 0 90 $::h 0.5
    afterRefined 300 shotWith
}
proc shotWith {} {
    snap $::shots/on-$::h.png
    set ::widgetCompass 0
    redisplay
    afterRefined 300 shotWithout
}
proc shotWithout {} {
    set on $::shots/on-$::h.png
    set off $::shots/off-$::h.png
    snap $off
    set crop [widgetCrop]
    set north [centroid $on -crop $crop +repage -fx {r > 0.6 && g < 0.3 && b < 0.3 ? 1 : 0}]
    set compass [centroid $on $off -crop $crop +repage -compose difference -composite -colorspace Gray -threshold 25%]
    set n [bearing $north]
    set c [bearing $compass]
    puts "heading $::h: north at $n ($north), compass at $c ($compass)"
    # Where north is: the view turned to heading h puts it at -h.
    check north-$::h [expr {[apart $n [expr {-$::h}]] < 3}] $n
    check compass-$::h [expr {[apart $c $n] < 10}] "compass $c, north $n"
    next
}
afterRefined 500 next
TCL
expect_checks 10
expect_line DONE
finish
