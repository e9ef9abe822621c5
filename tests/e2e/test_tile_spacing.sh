#!/usr/bin/env bash
# Grid and lattice textures repeat at their own spacing across and along:
# two flat 2 km terrains (GeoTIFFs written by gdal_translate) seen from
# above, the western one draped with a .grid whose tile is 1000 m across and
# 250 m along (2 x 8 tiles), the eastern one with a .lat whose tile is 250 m
# across and 1000 m along (8 x 2 tiles, one dark dot each).  The screenshot's
# rows and columns over each terrain, averaged, show one dark band per tile
# line or dot row; their counts each way are the terrain's size over the
# tile's size (one more or less where a line falls on the terrain's edge).
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
command -v gdal_translate >/dev/null || { echo "SKIP: gdal-bin missing"; exit 77; }

# 20 x 20 cells of 100 m at a depth of 100 m.
flat() {
  {
    printf 'ncols 20\nnrows 20\nxllcorner %s\nyllcorner 4500000\ncellsize 100\n' "$1"
    for _ in $(seq 20); do printf '%s\n' "$(printf -- '-100 %.0s' $(seq 20))"; done
  } >"$data/$2.asc"
  gdal_translate -q -a_srs EPSG:32618 -ot Float32 "$data/$2.asc" "$data/$2.tif" || echo "gdal_translate $2 failed"
}
flat 400000 west
flat 403000 east
cat >"$data/tiles.grid" <<'GRID'
BEGIN GRID 1.0
IMAGE
WIDTH 256
HEIGHT 256
COLOR 1 1 1 1
MAINGRID
HSIZE 1000
VSIZE 250
LINEWIDTH 24
COLOR 0 0 0 1
GRID
cat >"$data/dots.lat" <<'LAT'
BEGIN LATTICE 1.0
IMAGE
WIDTH 256
HEIGHT 256
HSIZE 250
VSIZE 1000
COLOR 1 1 1 1
FILTER NOFILTER
LATTICE
ROWS 1
COLS 1
COLOR 0 0 0 1
STYLE DOT 180
LAT
cat >"$data/tiles.zeb" <<'ZEB'
textures
tiles.grid tiles
dots.lat dots
objects
west.tif west tiles
east.tif east dots
end
ZEB

shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" shots="$shots" <<'TCL'
# The screen position (widget pixels) of world point (x, y) on a terrain.
proc screenAt {name x y} {
    set lx [expr {$x - [kv getOrigin x]}]
    set ly [expr {$y - [kv getOrigin y]}]
    return [lrange [.glwindow plotPoint world $lx $ly [kv tellObject $name getat $lx $ly]] 0 1]
}
# The grey levels (0..255) of the region of the widget that the terrain
# name covers between world x0..x1 and y0..y1, averaged down to one column
# (axis y: one value per screen row) or one row (axis x).
proc profile {file name x0 y0 x1 y1 axis} {
    lassign [screenAt $name $x0 $y1] left top
    lassign [screenAt $name $x1 $y0] right bottom
    set left [expr {int(ceil($left))}]
    set top [expr {int(ceil($top))}]
    set w [expr {int($right) - $left}]
    set h [expr {int($bottom) - $top}]
    if {$w < 20 || $h < 20} { return {} }
    lassign [glOrigin] ox oy
    set size [expr {$axis eq {y} ? "1x$h!" : "${w}x1!"}]
    set pgm [exec convert $file -crop ${w}x${h}+[expr {$ox + $left}]+[expr {$oy + $top}] +repage \
        -colorspace Gray -scale $size -depth 8 -compress none pgm:-]
    # P2, width, height, largest value, then the values; the two at either
    # end may hold the terrain's rim.
    return [lrange $pgm 6 end-2]
}
# The number of dark bands in a profile: runs below the middle of its range
# (none where the range is too small to hold a band: the dots of a row fill
# a fifth of it, so a band of dots darkens the average by a tenth or more).
proc bands {values} {
    if {[llength $values] == 0} { return 0 }
    set lo [tcl::mathfunc::min {*}$values]
    set hi [tcl::mathfunc::max {*}$values]
    if {$hi - $lo < 12} { return 0 }
    set middle [expr {($lo + $hi) / 2.0}]
    set count 0
    set dark 0
    foreach v $values {
        if {$v < $middle && !$dark} { incr count }
        set dark [expr {$v < $middle}]
    }
    return $count
}
proc within {n want} { return [expr {$n >= $want - 1 && $n <= $want + 1}] }

kv loadobject $data/tiles.zeb
.glwindow bgcolor #000000
set widgetVisible -1
kv posable set Window.main xyzphs [expr {402500 - [kv getOrigin x]}] [expr {4501000 - [kv getOrigin y]}] 0 89.9 0 0.3
afterRefined 2500 {
    set shot $shots/tiles.png
    snap $shot
    # 50 m inside each terrain's edges.
    foreach {name x0 expected} {west 400000 {x 2 y 8} east 403000 {x 8 y 2}} {
        foreach {axis want} $expected {
            set values [profile $shot $name [expr {$x0 + 50}] 4500050 [expr {$x0 + 1950}] 4501950 $axis]
            set n [bands $values]
            check "$name-$want-bands-along-$axis" [within $n $want] "$n bands: $values"
        }
    }
    puts DONE
    exit 0
}
TCL
expect_done 4
expect_no_out "bgerror"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
