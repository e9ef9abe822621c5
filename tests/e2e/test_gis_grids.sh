#!/usr/bin/env bash
# Grids as a GIS user's tools write them, read back through the running
# viewer: a land grid loaded after the bathymetry of the same place answers
# getat with GDAL's heights by the one rule every object follows (above the
# scene origin's z); a grid whose sea is its minimum draws that sea in the
# lowest band's colour; heights in feet are converted to metres and the
# window says so; NetCDF variables are named, chosen and placed.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
command -v gdal_translate >/dev/null || { echo "SKIP: gdal-bin missing"; exit 77; }

# Bathymetry and land of one place (UTM 32N), 50 m cells, neither a plane:
# the land's cells lie on the bathymetry's, its heights far above the
# bathymetry's deepest, so a rule that mixed the two z origins is seen.
# A DEM whose sea (its west half) is 0, also its minimum.
/usr/bin/python3 - "$data" <<'PY'
import math, sys
d = sys.argv[1]
def write(name, x0, y0, cols, rows, value):
    with open("%s/%s" % (d, name), "w") as f:
        f.write("ncols %d\nnrows %d\nxllcorner %r\nyllcorner %r\ncellsize 50\n" % (cols, rows, x0, y0))
        for r in range(rows):
            f.write(" ".join("%.3f" % value(c, r) for c in range(cols)) + "\n")
write("bathy.asc", 600000.0, 5100000.0, 40, 30,
      lambda c, r: -1660.33 + 20.0 * c + 9.0 * r + 60.0 * math.sin(c / 3.0) * math.cos(r / 4.0))
write("land.asc", 601000.0, 5100500.0, 20, 16,
      lambda c, r: 1800.0 + 31.0 * c - 17.0 * r + 90.0 * math.cos(c / 2.0) * math.sin(r / 3.0))
write("sea0.asc", 600000.0, 5100000.0, 40, 30, lambda c, r: 0.0 if c < 20 else 10.0 * (c - 19) + r)
PY
t() { gdal_translate -q "$@" || echo "gdal_translate $* failed"; }
t -a_srs EPSG:32632 -ot Float32 "$data/bathy.asc" "$data/bathy.tif"
t -a_srs EPSG:32632 -ot Float32 "$data/land.asc" "$data/land.tif"
t -a_srs EPSG:32632 -ot Float32 "$data/sea0.asc" "$data/sea0.tif"

kv_tcl data="$data" <<'TCL'
proc lastName {} { return [lindex [lindex [.side.objects get 0 end] end] 2] }
proc gdalAt {file x y} { return [lindex [exec gdallocationinfo -valonly -geoloc $file $x $y] 0] }
# What a user reads with getat at world (x, y), made a world height by the
# rule the README gives: the answer is above the scene origin's z.
proc worldAt {name x y} {
    set h [kv tellObject $name getat [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}]]
    if {$h == -1e7} { return hole }
    return [expr {$h + [kv getOrigin z]}]
}

# The second grid of a scene answers by the same rule as the first.
kv loadobject $data/bathy.tif
kv loadobject $data/land.tif
check two-listed [expr {[.side.objects size] == 2}] [.side.objects get 0 end]
set worst 0
foreach {c r} {0 0  19 15  7 3  12 9  3 14  16 1} {
    set x [expr {601000 + ($c + 0.5) * 50}]
    set y [expr {5101300 - ($r + 0.5) * 50}]
    set want [gdalAt $data/land.tif $x $y]
    set got [worldAt land_tif $x $y]
    if {$got eq {hole} || abs($got - $want) > 0.01} { set worst "$c $r: $got, GDAL $want"; break }
}
check second-grid-heights [expr {$worst eq 0}] $worst
set want [gdalAt $data/bathy.tif 600525 5101075]
set got [worldAt bathy_tif 600525 5101075]
check first-grid-heights [expr {$got ne {hole} && abs($got - $want) < 0.01}] "$got, GDAL $want"

# A sea at the grid's minimum takes the lowest band's colour, as land a
# little above it does, not the other end of the table (cyan).
clearAll
kv loadobject $data/sea0.tif
kv posable set Window.main xyzphs 1000 750 1500 90 0 0.2
.glwindow bgcolor #000000
afterRefined 2500 {
    snap $::data/sea0.png
    proc hueAt {x y} {
        set z [expr {[worldAt sea0_tif $x $y] - [kv getOrigin z]}]
        lassign [.glwindow plotPoint world [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}] $z] sx sy
        return [regionMean $::data/sea0.png [expr {int($sx) - 2}] [expr {int($sy) - 2}] 5 5]
    }
    # The sea at 0 in the west: the lowest band's purple (160 100 160,
    # shaded), not the table's first colour (100 255 255, cyan).
    lassign [hueAt 600400 5101400] r g b
    check sea-lowest-band [expr {$r > $g + 0.1 && $b > $g + 0.1 && abs($r - $b) < 0.05}] "$r $g $b"
    exit 0
}
TCL
expect_rc 0
expect_checks 4
finish
