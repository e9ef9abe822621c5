#!/usr/bin/env bash
# A grid of negative depths opened by itself with -f, as ./run.sh -f FILE
# does, from each format GDAL writes it in: GeoTIFF in UTM, GeoTIFF in
# longitudes and latitudes, NetCDF, BAG and ESRI ASCII.  Each comes up framed
# (the whole grid on screen with background all round), north up (its
# shallow north-east marker top right), coloured by depth through a table
# fitted to its own range and listed among the textures (the deep south-west
# and the shallow marker in clearly different colours, neither grey), and
# getat answers gdallocationinfo's height at a node.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data" "$shots"
command -v gdal_translate >/dev/null || { echo "SKIP: gdal-bin missing"; exit 77; }

# 60 x 40 cells of 100 m in UTM zone 33, east of its central meridian (so
# that the viewer's zone 33 is EPSG:32633): a slope from -3200 m in the
# south-west up to about -450 m in the north-east, and a marker near the
# north-east corner that rises to about -60 m.
/usr/bin/python3 - "$data" <<'PY'
import math, sys
cols, rows = 60, 40
def depth(c, s):
    return -3200.0 + 30.0 * c + 25.0 * s + 400.0 * math.exp(-((c - 54) ** 2 + (s - 34) ** 2) / 8.0)
with open(sys.argv[1] + "/src.asc", "w") as f:
    f.write("ncols %d\nnrows %d\nxllcorner 520000\nyllcorner 5000000\ncellsize 100\nNODATA_value -99999\n" % (cols, rows))
    for r in range(rows):
        f.write(" ".join("%.2f" % depth(c, rows - 1 - r) for c in range(cols)) + "\n")
PY
t() { gdal_translate -q "$@" || echo "gdal_translate $* failed"; }
t -a_srs EPSG:32633 -ot Float32 "$data/src.asc" "$data/depths.tif"
gdalwarp -q -t_srs EPSG:4326 -r bilinear "$data/depths.tif" "$data/depths_geo.tif" || echo "gdalwarp failed"
t -of netCDF "$data/depths.tif" "$data/depths.nc"
t -of AAIGrid "$data/depths.tif" "$data/depths_grid.asc"
files="depths.tif depths_geo.tif depths.nc depths_grid.asc"
if gdalinfo --formats | grep -q '^  BAG '; then
  t -of BAG "$data/depths.tif" "$data/depths.bag"
  files="$files depths.bag"
fi

# open_and_check FILE CHECKS: opens data/FILE with -f and runs the checks.
open_and_check() {
  local file=$1
  kv_tcl file="$file" shots="$shots" data="$data" -- -f "$data/$file" <<'TCL'
.glwindow bgcolor #000000
# The box {x0 y0 x1 y1} (widget pixels) of the pixels of a shot that fx finds.
proc pixelBox {shot fx} {
    lassign [glOrigin] ox oy
    set crop [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy
    # ImageMagick warns, and exec fails, when no pixel is found.
    if {[catch {exec convert $shot -crop $crop +repage -fx $fx -format {%@} info:} box]} { return {0 0 0 0} }
    if {![regexp {(\d+)x(\d+)\+(\d+)\+(\d+)} $box -> w h x y]} { return {0 0 0 0} }
    return [list $x $y [expr {$x + $w}] [expr {$y + $h}]]
}
# The mean colour around world (x, y) on the terrain.
proc hueAt {shot name x y} {
    set lx [expr {$x - [kv getOrigin x]}]
    set ly [expr {$y - [kv getOrigin y]}]
    return [colourAt $shot $lx $ly [kv tellObject $name getat $lx $ly] 3]
}
proc waitLoaded {deadline} {
    if {[.side.objects size] == 0 && [clock milliseconds] < $deadline} {
        after 50 [list waitLoaded $deadline]
        return
    }
    afterRefined 1500 {
        if {[catch shoot message]} { check $::file-shot 0 $message }
        exit 0
    }
}
proc shoot {} {
    set shot $::shots/[string map {. _} $::file].png
    snap $shot
    set name [lindex [lindex [.side.objects get 0 end] end] 2]
    # Listed with its own table among the textures.
    set textures [.side.textures get 0 end]
    check $::file-table [expr {[lsearch -glob $textures "* - ${name}_heights*"] >= 0}] $textures
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    lassign [pixelBox $shot {r + g + b > 0.1 ? 1 : 0}] x0 y0 x1 y1
    check $::file-framed [expr {$x0 >= 0.02 * $w && $y0 >= 0.02 * $h && $x1 <= 0.98 * $w && $y1 <= 0.98 * $h &&
                                 ($x1 - $x0 >= 0.5 * $w || $y1 - $y0 >= 0.5 * $h)}] "$x0 $y0 $x1 $y1 of $w x $h"
    # The shallow marker takes the table's top colour, orange: top right.
    lassign [pixelBox $shot {r > 0.35 && r > 1.4 * g && g > 1.3 * b ? 1 : 0}] m0 n0 m1 n1
    check $::file-north-east [expr {$m1 > $m0 && $m0 + $m1 > $x0 + $x1 && $n0 + $n1 < $y0 + $y1}]         "marker $m0 $n0 $m1 $n1 in $x0 $y0 $x1 $y1"
    # The deep south-west takes the table's low colours (purple, blue):
    # blue above green, unlike the marker; a grey grid fails both.
    lassign [hueAt $shot $name 521050 5000850] r g b
    check $::file-deep-colour [expr {$b > $g + 0.08 && $b > 0.15}] "$r $g $b"
    lassign [hueAt $shot $name 525450 5003450] r g b
    check $::file-shallow-colour [expr {$r > $b + 0.2 && $r > 0.35}] "$r $g $b"
    # The height at a node is GDAL's (to the two resamplings for the
    # geographic grid, which holds no node of the UTM one).
    set x 522050
    set y 5002550
    set got [expr {[kv tellObject $name getat [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}]] + [kv getOrigin z]}]
    set want [exec gdallocationinfo -valonly -geoloc $::data/depths.tif $x $y]
    set tolerance [expr {$::file eq {depths_geo.tif} ? 15.0 : 0.01}]
    check $::file-height [expr {abs($got - $want) <= $tolerance}] "$got, GDAL $want"
    # Saved as a scene, the fitted table is written beside it; opened again
    # (the last run), the grid has that table as its own, listed once.
    if {$::file eq {depths.tif}} { saveScene $::data/saved.zeb }
    if {$::file eq {saved.zeb}} {
        kv explainobject [lindex [lindex [.side.objects get 0 end] end] 0]
        set info [.side.info get 1.0 end]
        check saved-own-table [expr {[regexp -line {^Texture:\s*depths_tif_heights$} $info] &&
                                     [llength [lsearch -all -glob $textures {* - depths_tif_heights*}]] == 1}]             "$textures / $info"
    }
}
waitLoaded [expr {[clock milliseconds] + 30000}]

TCL
  expect_rc 0
  expect_checks "$2"
}

for file in $files; do open_and_check "$file" 6; done
# The scene saved from the GeoTIFF's run names the table written beside it,
# and loads back the same.
grep -qx 'depths_tif_heights.clut depths_tif_heights' "$data/saved.zeb" ||
  { echo "FAIL: saved.zeb holds: $(cat "$data/saved.zeb")"; failures=$((failures + 1)); }
open_and_check saved.zeb 7
mkdir -p "${KV_BUILD:-$KV_TMP}/gdal_open_framed" && cp "$shots"/*.png "${KV_BUILD:-$KV_TMP}/gdal_open_framed/" 2>/dev/null || true
finish
