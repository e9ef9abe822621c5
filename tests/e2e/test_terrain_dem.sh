#!/usr/bin/env bash
# USGS DEMs written by GDAL, through the running viewer: one in UTM metres
# with a peak near its north-east corner, one geographic (arc-seconds).
# Heights read with getat at sampled nodes equal GDAL's own reading of the
# same files (gdallocationinfo); both lie at their corners relative to a
# GUTM anchored in the same UTM zone; the geographic one's nodes lie where
# gdaltransform projects them; and seen from the south the UTM DEM is drawn
# at true size with its peak top-right, where its north-east lies.
. "$(dirname "$0")/lib.sh"
for tool in gdal_translate gdallocationinfo gdaltransform; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"

# The grids, and the nodes sampled from each: "column row" pairs.
/usr/bin/python3 - "$data" <<'PY'
import sys, math
out = sys.argv[1]
# UTM zone 32 north: 41 x 31 nodes 30 m apart from (500010, 5000010), a
# gentle slope with a peak of 898 m at column 36, row 26.
cols, rows = 41, 31
def utm(r, c):
    return int(round(100 + 2 * c + r + 700 * math.exp(-((c - 36) ** 2 + (r - 26) ** 2) / 8.0)))
with open(out + "/utm.asc", "w") as f:
    f.write("ncols %d\nnrows %d\nxllcorner 499995\nyllcorner 4999995\ncellsize 30\n" % (cols, rows))
    for r in range(rows - 1, -1, -1):
        f.write(" ".join(str(utm(r, c)) for c in range(cols)) + "\n")
with open(out + "/utm.nodes", "w") as f:
    for c, r in ((0, 0), (40, 0), (0, 30), (40, 30), (36, 26), (35, 27), (20, 15), (7, 23)):
        f.write("%d %d %d %d\n" % (c, r, 500010 + 30 * c, 5000010 + 30 * r))
# Geographic: 21 x 16 nodes 1" apart from 10.5 E, 45.25 N.
gc, gr, step = 21, 16, 1.0 / 3600
with open(out + "/geo.asc", "w") as f:
    f.write("ncols %d\nnrows %d\nxllcorner %.12f\nyllcorner %.12f\ncellsize %.15f\n"
            % (gc, gr, 10.5 - step / 2, 45.25 - step / 2, step))
    for r in range(gr - 1, -1, -1):
        f.write(" ".join(str(200 + 3 * c + 2 * r) for c in range(gc)) + "\n")
with open(out + "/geo.nodes", "w") as f:
    for c, r in ((1, 1), (19, 1), (1, 14), (19, 14), (10, 7), (4, 11)):
        f.write("%d %d %.10f %.10f\n" % (c, r, 10.5 + c * step, 45.25 + r * step))
PY
(cd "$data" &&
  gdal_translate -q -a_srs EPSG:32632 utm.asc utm.tif &&
  gdal_translate -q -of USGSDEM -co PRODUCT=DEFAULT utm.tif utm.dem &&
  gdal_translate -q -a_srs EPSG:4326 geo.asc geo.tif &&
  gdal_translate -q -of USGSDEM -co PRODUCT=DEFAULT geo.tif geo.dem) || { echo "FAIL: GDAL wrote no DEM"; exit 1; }
# GDAL's own reading at every sampled node, and where PROJ puts the
# geographic nodes in UTM zone 32.
gdal_at() { cut -d' ' -f3,4 "$data/$1.nodes" | gdallocationinfo -valonly -geoloc "$data/$1.dem"; }
export KV_UTM_SAMPLES=$(paste -d' ' "$data/utm.nodes" <(gdal_at utm) | tr '\n' ' ')
export KV_GEO_SAMPLES=$(paste -d' ' "$data/geo.nodes" <(gdal_at geo) \
  <(cut -d' ' -f3,4 "$data/geo.nodes" | gdaltransform -s_srs EPSG:4326 -t_srs EPSG:32632 -output_xy) | tr '\n' ' ')
# The anchor: a GUTM whose first node lies at (499000, 4999000) in zone 32.
printf 'BEGIN GUTM 1.1\nCOLS_ROWS 2 2\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 499000 4999000 0 IN PROJECTION.UTM.ZONE32\n1 1\n1 1\n' \
  >"$data/anchor.gutm"

shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" shots="$shots" <<'TCL'
# The box around the lit pixels of a shot inside the 3-D widget, as
# {x y w h} in widget pixels; of rows y0 to y0 + h0 when given.
proc litBox {file {y0 0} {h0 0}} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [expr {$h0 > 0 ? $h0 : [winfo height .glwindow]}]
    set box [exec convert $file -crop ${w}x${h}+$ox+[expr {$oy + $y0}] +repage         -fx {(r+g+b>0.15)?1:0} -format {%@} info:]
    regexp {(\d+)x(\d+)\+(\d+)\+(\d+)} $box -> bw bh bx by
    return [list $bx [expr {$by + $y0}] $bw $bh]
}
set E0 499000
set N0 4999000
kv loadobject $data/anchor.gutm
kv loadobject $data/utm.dem
kv loadobject $data/geo.dem
check listed [expr {[.side.objects get 0 end] eq {{0 - anchor_gutm} {1 - utm_dem} {2 - geo_dem}}}] [.side.objects get 0 end]
# UTM metres: getat at each node's metres from the anchor is GDAL's height.
foreach {c r e n want} $::env(KV_UTM_SAMPLES) {
    set z [kv tellObject utm_dem getat [expr {$e - $E0}] [expr {$n - $N0}]]
    check utm-$c-$r [expr {abs($z - $want) < 0.001}] "$z, GDAL $want"
}
check utm-beyond-north [expr {[kv tellObject utm_dem getat 1500 1940] == -1e7}] [kv tellObject utm_dem getat 1500 1940]
check utm-beyond-west [expr {[kv tellObject utm_dem getat 1000 1500] == -1e7}] [kv tellObject utm_dem getat 1000 1500]
# Geographic: the viewer's projection puts each node within 5 cm of where
# PROJ does (its degree factor 0.0174532925 is not quite pi/180), and the
# height there is GDAL's.
foreach {c r lon lat want pe pn} $::env(KV_GEO_SAMPLES) {
    lassign [kv projection apply UTM.ZONE32 $lon $lat] e n
    check geo-place-$c-$r [expr {hypot($e - $pe, $n - $pn) < 0.05}] "$e $n, PROJ $pe $pn"
    set z [kv tellObject geo_dem getat [expr {$e - $E0}] [expr {$n - $N0}]]
    check geo-$c-$r [expr {abs($z - $want) < 0.01}] "$z, GDAL $want"
}
check usage [expr {[catch {kv tellObject utm_dem getat 1} m] && $m eq {usage: getat <x> <y>}}] $m
check commands [string match {getat *} [kv tellObject utm_dem list]] [kv tellObject utm_dem list]
# Seen from the south, the UTM DEM alone, without the overlay.
kv tellObject anchor_gutm hide
kv tellObject geo_dem hide
set widgetVisible 0
.glwindow bgcolor #000000
kv posable set Window.main xyzphs 1610 1460 0 30 0 0.3
afterRefined 2000 {
    snap $shots/south.png
    lassign [litBox $shots/south.png] bx by bw bh
    check drawn [expr {$bw > 100 && $bh > 60}] "$bx $by $bw $bh"
    # The topmost lit rows are the peak: in the right part of the terrain,
    # where the viewer's own transform puts the north-east peak.
    lassign [litBox $shots/south.png $by 4] tx ty tw th
    set peakX [expr {$tx + $tw / 2.0}]
    check peak-right [expr {$peakX > $bx + 0.75 * $bw}] "peak at $peakX in $bx..[expr {$bx + $bw}]"
    lassign [.glwindow plotPoint world 2090 1790 898] px py
    check peak-placed [expr {abs($peakX - $px) < 6 && abs($by - $py) < 6}] "lit $peakX $by, peak $px $py"
    # True size: the terrain's south-west corner and southern edge are
    # where the corner nodes project, 1.2 km apart.
    lassign [.glwindow plotPoint world 1010 1010 100] swx swy
    lassign [.glwindow plotPoint world 2210 1010 180] sex sey
    check west-edge [expr {abs($bx - $swx) < 4}] "lit from $bx, corner $swx"
    check south-edge [expr {abs($by + $bh - max($swy, $sey)) < 4}] "lit to [expr {$by + $bh}], corners $swy $sey"
    check east-edge [expr {abs($bx + $bw - $sex) < 6}] "lit to [expr {$bx + $bw}], corner $sex"
    puts DONE
    exit 0
}
TCL
expect_checks 27
expect_line DONE
expect_no_out "bgerror"
expect_out "Allocating 41 x 31 array."
expect_out "Allocating 21 x 16 array."
cp "$shots/south.png" "${KV_BUILD:-$KV_TMP}/terrain_dem.png" 2>/dev/null || true
# The geographic DEM says that it was projected into the scene's frame.
expect_err_line "geo.dem: reprojected from longitude and latitude into the scene's UTM zone 32"
finish
