#!/usr/bin/env bash
# Elevation grids read through GDAL, through the running viewer: one small
# grid of negative depths (with one no-data cell), written by gdal_translate
# as GeoTIFF (float and 16-bit), NetCDF, BAG and ESRI ASCII, in UTM and in
# geographic coordinates, and warped by gdalwarp into a projection that is
# neither.  Each opens as terrain where its georeference says; the heights
# the viewer answers (getat, made world heights with the scene origin) equal
# gdallocationinfo's at the same places (bilinear between GDAL's cells for a
# geographic grid, which the viewer resamples), the no-data cell is a hole,
# the terrain is drawn in its colour table's colours, an RGB GeoTIFF drapes
# where its own georeference says, and a sounding ".asc" stays soundings
# while one that is not is refused with a message.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
command -v gdal_translate >/dev/null || { echo "SKIP: gdal-bin missing"; exit 77; }

# 60 x 50 cells of negative depths, a surface that no plane fits, so that a
# node read half a cell off gives another height.  The cell in column 7,
# row 11 (from the north) is no-data.
/usr/bin/python3 - "$data" <<'PY'
import math, sys
d = sys.argv[1]
cols, rows = 60, 50
def depth(c, r):
    return -1200.0 - 25.0 * c - 14.0 * r + 180.0 * math.sin(c / 4.0) * math.cos(r / 3.0)
def write(name, x0, y0, cell):
    with open("%s/%s" % (d, name), "w") as f:
        f.write("ncols %d\nnrows %d\nxllcorner %r\nyllcorner %r\ncellsize %r\nNODATA_value -9999\n" % (cols, rows, x0, y0, cell))
        for r in range(rows):
            f.write(" ".join("-9999" if (c, r) == (7, 11) else "%.3f" % depth(c, r) for c in range(cols)) + "\n")
write("utm_src.asc", 400000.0, 4500000.0, 100.0)
write("geo_src.asc", -78.3, 40.2, 0.01)
PY
t() { gdal_translate -q "$@" || echo "gdal_translate $* failed"; }
t -a_srs EPSG:32618 -ot Float32 "$data/utm_src.asc" "$data/utm.tif"
t -ot Int16 "$data/utm.tif" "$data/utm16.tif"
t -of netCDF "$data/utm.tif" "$data/utm.nc"
t -of AAIGrid "$data/utm.tif" "$data/utm_grid.asc"
t -a_srs EPSG:4326 -ot Float32 "$data/geo_src.asc" "$data/geo.tif"
t -of netCDF "$data/geo.tif" "$data/geo.nc"
t -of AAIGrid "$data/geo.tif" "$data/geo_grid.asc"
bags=""
if gdalinfo --formats | grep -q '^  BAG '; then
  t -of BAG "$data/utm.tif" "$data/utm.bag"
  t -of BAG "$data/geo.tif" "$data/geo.bag"
  bags="utm.bag geo.bag"
fi
gdalwarp -q -t_srs EPSG:3857 -r bilinear "$data/utm.tif" "$data/mercator.tif" || echo "gdalwarp failed"
# A picture of four coloured quarters placed by its own georeference over the
# UTM grid's southern half (4000 m north of its south edge and below): the
# west half red, the east half blue.
convert -size 30x20 xc:red xc:blue +append -type truecolor "ppm:$data/chart.ppm"
t -of GTiff -a_srs EPSG:32618 -a_ullr 400000 4504000 406000 4500000 "$data/chart.ppm" "$data/chart.tif"
cat >"$data/draped.zeb" <<'ZEB'
textures
chart.tif chart
objects
utm.tif depths chart
end
ZEB
cat >"$data/coloured.zeb" <<'ZEB'
textures
depths.clut depths*
objects
utm.tif depths default
end
ZEB
# Soundings stay soundings; a file that is neither is refused.
printf '40.1 -70.2 -35.0\n40.1001 -70.2001 -36.0\n' >"$data/sonar.asc"
printf 'these are\nnot soundings\n' >"$data/words.asc"
cat >"$data/depths.clut" <<'CLUT'
clut1.0
-2800.000000 0 0 255 255
-1800.000000 0 255 0 255
-800.000000 255 0 0 255
done
CLUT

utm="utm.tif utm16.tif utm.nc utm_grid.asc $(for b in $bags; do case $b in utm*) echo $b ;; esac; done)"
geo="geo.tif geo.nc geo_grid.asc $(for b in $bags; do case $b in geo*) echo $b ;; esac; done)"
shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" utm="$utm" geo="$geo" <<'TCL'
proc lastName {} { return [lindex [lindex [.side.objects get 0 end] end] 2] }
# The world height the viewer answers at world (x, y), or hole.
proc viewerAt {name x y} {
    set h [kv tellObject $name getat [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}]]
    if {$h == -1e7} { return hole }
    return [expr {$h + [kv getOrigin z]}]
}
# The first band's value (a BAG answers its uncertainty on a second line).
proc gdalAt {file x y} { return [lindex [exec gdallocationinfo -valonly -geoloc $file $x $y] 0] }
proc gdalCell {file c r} { return [lindex [exec gdallocationinfo -valonly $file $c $r] 0] }
proc lastId {} { return [lindex [lindex [.side.objects get 0 end] end] 0] }
# A field of the object information panel, after its colon.
proc infoField {field} {
    foreach line [split [.side.info get 1.0 end] \n] {
        if {[string match "$field:*" $line]} { return [string trim [string range $line [string length $field]+1 end]] }
    }
    return {}
}
# Every object loaded so far is listed, the last one under the file's name.
proc loadFile {file} {
    set before [.side.objects size]
    kv loadobject $::data/$file
    return [expr {[.side.objects size] == $before + 1}]
}

# UTM grids: node (c, r) of the 60 x 50 source lies at the cell centre.
foreach file $utm {
    check $file-loaded [loadFile $file] [.side.objects get 0 end]
    set name [lastName]
    set worst 0
    foreach {c r} {0 0  59 49  0 49  59 0  13 27  31 5  44 38  6 11  8 11  7 10} {
        set x [expr {400000 + ($c + 0.5) * 100}]
        set y [expr {4505000 - ($r + 0.5) * 100}]
        set want [gdalAt $data/$file $x $y]
        set got [viewerAt $name $x $y]
        if {$got eq {hole} || abs($got - $want) > 0.01} { set worst "$c $r: $got, GDAL $want" ; break }
    }
    check $file-heights [expr {$worst eq 0}] $worst
    set hole [viewerAt $name 400750 4503850]
    check $file-no-data-hole [expr {$hole eq {hole}}] $hole
    check $file-outside [expr {[viewerAt $name 399000 4503850] eq {hole}}]
    clearObjectInfo
    kv explainobject [lastId]
    check $file-georef [string match {400050.000000, 4500050.000000, *} [infoField GeoRef]] [infoField GeoRef]
}

# Geographic grids: warped by GDAL into the standard UTM zone of their
# centre, 18 (floor((lon + 180) / 6) + 1), with cells of GDAL's choice.
# Each output node is turned into degrees by GDAL's own transformer and
# compared with the bilinear blend of gdallocationinfo's four cells around
# it.
proc geoExpected {file lon lat} {
    set fx [expr {($lon + 78.3) / 0.01 - 0.5}]
    set fy [expr {(40.7 - $lat) / 0.01 - 0.5}]
    set i [expr {int(floor($fx))}]
    set k [expr {int(floor($fy))}]
    set tx [expr {$fx - $i}]
    set ty [expr {$fy - $k}]
    set a [gdalCell $file $i $k]
    set b [gdalCell $file [expr {$i + 1}] $k]
    set c [gdalCell $file $i [expr {$k + 1}]]
    set d [gdalCell $file [expr {$i + 1}] [expr {$k + 1}]]
    foreach v [list $a $b $c $d] { if {$v == -9999} { return hole } }
    return [expr {(1 - $ty) * ((1 - $tx) * $a + $tx * $b) + $ty * ((1 - $tx) * $c + $tx * $d)}]
}
foreach file $geo {
    clearAll
    check $file-loaded [loadFile $file] [.side.objects get 0 end]
    set name [lastName]
    clearObjectInfo
    kv explainobject [lastId]
    lassign [split [infoField GeoRef] ,] gx gy gz
    set cell [lindex [infoField Resolution] 0]
    lassign [split [infoField {Row x Col}] x] rows cols
    check $file-size [expr {$rows > 40 && $cols > 40 && $cell > 700 && $cell < 1100}] "$rows x $cols, $cell m"
    set worst 0
    set compared 0
    foreach {c r} {5 5  20 17  33 9  12 30  36 34  25 25  8 28  30 3} {
        set x [expr {$gx + $c * $cell}]
        set y [expr {$gy + $r * $cell}]
        lassign [exec gdaltransform -s_srs EPSG:32618 -t_srs {+proj=longlat +datum=WGS84} -output_xy << "$x $y"] lon lat
        set want [geoExpected $data/$file $lon $lat]
        if {$want eq {hole}} continue
        set got [viewerAt $name $x $y]
        incr compared
        if {$got eq {hole} || abs($got - $want) > 0.5} { set worst "$c $r ($lon $lat): $got, GDAL $want"; break }
    }
    check $file-heights [expr {$worst eq 0 && $compared >= 6}] "$worst ($compared compared)"
    # The node nearest the no-data cell's centre (-78.225, 40.585) is a hole.
    lassign [exec gdaltransform -s_srs {+proj=longlat +datum=WGS84} -t_srs EPSG:32618 -output_xy << {-78.225 40.585}] hx hy
    set hx [expr {$gx + round(($hx - $gx) / $cell) * $cell}]
    set hy [expr {$gy + round(($hy - $gy) / $cell) * $cell}]
    check $file-no-data-hole [expr {[viewerAt $name $hx $hy] eq {hole}}] [viewerAt $name $hx $hy]
}

# Web Mercator is warped by GDAL to the UTM zone of the scene (here the one
# a UTM grid loaded first gave it): the grid lines up with that one, its
# heights the same to within the two resamplings.
clearAll
loadFile utm.tif
check mercator-loaded [loadFile mercator.tif] [.side.objects get 0 end]
set got [viewerAt [lastName] 403050 4502550]
set want [gdalAt $data/utm.tif 403050 4502550]
check mercator-heights [expr {$got ne {hole} && abs($got - $want) < 15}] "$got, GDAL $want"

# Sounding files keep their reader; a file that holds neither is refused.
clearAll
check sonar-loaded [loadFile sonar.asc] [.side.objects get 0 end]
clearObjectInfo
    kv explainobject [lastId]
check sonar-class [expr {[infoField Type] eq {xyz_LatLong}}] [infoField Type]
clearAll
set before [.side.objects size]
catch {kv loadobject $data/words.asc}
check words-refused [expr {[.side.objects size] == $before}] [.side.objects get 0 end]

# Drawn: the grid in its colour table's colours, the picture on the
# southern half, each half of it where its georeference says.
clearAll
kv loadobject $data/coloured.zeb
kv posable set Window.main xyzphs 3000 2500 900 90 0 0.2
.glwindow bgcolor #000000
afterRefined 2500 {
    snap $::data/../shots/terrain.png
    # Cells north of the picture: the shallow west takes the table's red
    # and green, the deep east its green and blue.
    proc hueAt {file x y} {
        lassign [.glwindow plotPoint world [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}] \
                     [expr {[viewerAt [lastName] $x $y] - [kv getOrigin z]}]] sx sy
        return [regionMean $file [expr {int($sx) - 2}] [expr {int($sy) - 2}] 5 5]
    }
    lassign [hueAt $::data/../shots/terrain.png 400500 4504500] r g b
    check west-warm [expr {$r > $b + 0.2}] "$r $g $b"
    lassign [hueAt $::data/../shots/terrain.png 405500 4504500] r g b
    check east-cool [expr {$b + $g > $r + 0.3 && $r < 0.3}] "$r $g $b"
    clearAll
    kv loadobject $::data/draped.zeb
    kv posable set Window.main xyzphs 3000 2500 900 90 0 0.2
    afterRefined 2500 {
        snap $::data/../shots/draped.png
        lassign [hueAt $::data/../shots/draped.png 401500 4501500] r g b
        check drape-west-red [expr {$r > 0.4 && $r > 2 * $b && $r > 2 * $g}] "$r $g $b"
        lassign [hueAt $::data/../shots/draped.png 404500 4501500] r g b
        check drape-east-blue [expr {$b > 0.4 && $b > 2 * $r && $b > 2 * $g}] "$r $g $b"
        # North of the picture the terrain keeps its own colours.
        lassign [hueAt $::data/../shots/draped.png 400500 4504700] r g b
        check drape-ends [expr {!($b > 2 * $r && $b > 2 * $g && $b > 0.4)}] "$r $g $b"
        # Saved into a scene, the grid comes back the same, draped the same.
        saveScene $::data/saved.zeb
        clearAll
        kv loadobject $::data/saved.zeb
        check saved-listed [expr {[lastName] eq {depths}}] [.side.objects get 0 end]
        clearObjectInfo
        kv explainobject [lastId]
        check saved-class [expr {[infoField Type] eq {GdalGrid} && [infoField Texture] eq {chart}}] [.side.info get 1.0 end]
        check saved-georef [string match {400050.000000, 4500050.000000, *} [infoField GeoRef]] [infoField GeoRef]
        set got [viewerAt depths 403050 4502550]
        set want [gdalAt $::data/utm.tif 403050 4502550]
        check saved-heights [expr {$got ne {hole} && abs($got - $want) < 0.01}] "$got, GDAL $want"
        exit 0
    }
}

TCL
expect_rc 0
expect_checks 49
main_out=$KV_OUT
main_err=$KV_ERR

# Opened from the command line, as ./run.sh -f FILE does: a NetCDF of the
# UTM grid comes up as terrain with GDAL's heights.
kv_tcl data="$data" -- -f "$data/utm.nc" <<'TCL'
proc waitLoaded {deadline} {
    if {[.side.objects size] > 0 || [clock milliseconds] > $deadline} {
        check cli-listed [expr {[.side.objects get 0 end] eq {{0 - utm_nc}}}] [.side.objects get 0 end]
        set h [kv tellObject utm_nc getat [expr {403050 - [kv getOrigin x]}] [expr {4502550 - [kv getOrigin y]}]]
        set want [exec gdallocationinfo -valonly -geoloc $::data/utm.nc 403050 4502550]
        check cli-height [expr {abs($h + [kv getOrigin z] - $want) < 0.01}] "$h, GDAL $want"
        exit 0
    }
    after 50 [list waitLoaded $deadline]
}
waitLoaded [expr {[clock milliseconds] + 30000}]

TCL
expect_rc 0
expect_checks 2
KV_OUT="$main_out
$KV_OUT"
KV_ERR="$main_err
$KV_ERR"
expect_err_line "utm.tif: 1 no-data cells are holes"
expect_err_line "words.asc is not a file of soundings: line 1 (\"these are\") does not start with three numbers; expected lines of latitude, longitude and depth (three numbers each)"
finish
