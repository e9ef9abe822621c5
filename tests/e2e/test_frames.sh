#!/usr/bin/env bash
# One frame for every file: one place written by GDAL in several coordinate
# systems (geographic, UTM zone 10 and zone 9, a Lambert conic, a grid that
# names no system, a USGS DEM of zone 9) and one in the south (geographic
# and UTM zone 56 south).  A smooth surface of known heights carries a
# plateau 600 m high at a known longitude and latitude, and pictures carry
# a red mark there.  Opened alone or in pairs in either order, every file
# brings or takes the scene's frame (the first file's zone, or the standard
# zone of its centre), the plateau lies where PROJ (gdaltransform) puts its
# longitude and latitude in that frame, heights equal gdallocationinfo's,
# screenshots show the plateau and the pictures' marks at the same screen
# point from every file, the window says what was reprojected, and the
# status line's position speaks the zone's own coordinates.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
for tool in gdal_translate gdalwarp gdaltransform gdallocationinfo gdalsrsinfo; do
  command -v $tool >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

# Grids of 0.01 degrees; heights 300 m, a gentle swell of 40 m, and the
# plateau (+600 m) within 0.025 degrees of the mark.  Pictures of 0.005
# degree pixels: red within 0.03 degrees of the mark, blue elsewhere.
/usr/bin/python3 - "$data" <<'PY'
import math, sys
d = sys.argv[1]
def surface(lon, lat, x0, y0):
    return 300.0 + 40.0 * math.sin((lon - x0) * 20.0) * math.cos((lat - y0) * 25.0)
def grid(name, x0, y0, mark):
    cols, rows, cell = 100, 60, 0.01
    with open("%s/%s" % (d, name), "w") as f:
        f.write("ncols %d\nnrows %d\nxllcorner %r\nyllcorner %r\ncellsize %r\n" % (cols, rows, x0, y0, cell))
        for r in range(rows):
            lat = y0 + (rows - r - 0.5) * cell
            row = []
            for c in range(cols):
                lon = x0 + (c + 0.5) * cell
                h = surface(lon, lat, x0, y0)
                if abs(lon - mark[0]) < 0.025 and abs(lat - mark[1]) < 0.025: h += 600.0
                row.append("%.2f" % h)
            f.write(" ".join(row) + "\n")
def picture(name, x0, y0, mark):
    w, h, px = 200, 120, 0.005
    with open("%s/%s" % (d, name), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        for r in range(h):
            lat = y0 + (h - r - 0.5) * px
            for c in range(w):
                lon = x0 + (c + 0.5) * px
                red = abs(lon - mark[0]) < 0.03 and abs(lat - mark[1]) < 0.03
                f.write(bytes((255, 0, 0)) if red else bytes((40, 40, 200)))
grid("geo_src.asc", -124.2, 48.9, (-123.7, 49.2))
grid("south_src.asc", 150.8, -34.0, (151.3, -33.7))
picture("marks.ppm", -124.2, 48.9, (-123.7, 49.2))
picture("marks_s.ppm", 150.8, -34.0, (151.3, -33.7))
PY
cd "$data" || exit 1
warp="gdalwarp -q -r bilinear -tr 500 500 -dstnodata -9999"
lcc="+proj=lcc +lat_0=49 +lon_0=-126 +lat_1=49 +lat_2=50 +datum=WGS84 +units=m"
(gdal_translate -q -a_srs EPSG:4326 geo_src.asc geo.tif &&
  $warp -t_srs EPSG:32610 geo.tif utm10.tif &&
  $warp -t_srs EPSG:32609 geo.tif utm9.tif &&
  $warp -t_srs "$lcc" geo.tif lcc.tif &&
  cp geo_src.asc nocrs.asc &&
  gdal_translate -q -of USGSDEM -co PRODUCT=DEFAULT utm9.tif utm9.dem &&
  gdal_translate -q -a_srs EPSG:4326 south_src.asc south_geo.tif &&
  $warp -t_srs EPSG:32756 south_geo.tif south_utm.tif &&
  gdal_translate -q -of GTiff -a_srs EPSG:4326 -a_ullr -124.2 49.5 -123.2 48.9 marks.ppm marks_geo.tif &&
  gdalwarp -q -t_srs EPSG:32609 marks_geo.tif marks9.tif &&
  gdal_translate -q -of JPEG marks9.tif marks_w.jpg &&
  gdalsrsinfo -o wkt_esri EPSG:32609 >marks_w.prj &&
  gdal_translate -q -of GTiff -a_srs EPSG:4326 -a_ullr 150.8 -33.4 151.8 -34.0 marks_s.ppm marks_s_geo.tif &&
  gdalwarp -q -t_srs EPSG:32756 marks_s_geo.tif marks_s56.tif &&
  gdal_translate -q -b 1 -b 1 utm10.tif stack.tif &&
  gdal_translate -q -ot Byte -scale 250 950 1 255 -a_nodata 0 utm10.tif byte.tif) ||
  { echo "FAIL: GDAL wrote no files"; exit 1; }
rm -f marks_w.jpg.aux.xml
# The JPEG's world file, in this viewer's convention: the outer corner of
# the top-left pixel (GDAL's own geotransform of the GeoTIFF it came from).
/usr/bin/python3 - <<'PY'
import subprocess, re
info = subprocess.run(["gdalinfo", "marks9.tif"], capture_output=True, text=True).stdout
ox, oy = map(float, re.search(r"Origin = \(([-\d.e+]+),([-\d.e+]+)\)", info).groups())
sx, sy = map(float, re.search(r"Pixel Size = \(([-\d.e+]+),([-\d.e+]+)\)", info).groups())
open("marks_w.jgw", "w").write("%r\n0.0\n0.0\n%r\n%r\n%r\n" % (sx, sy, ox, oy))
PY
# (Each scene names its picture anew: a cleared scene keeps its textures.)
for scene in "geopic:marks_geo.tif:utm10.tif" "world:marks_w.jgw:geo.tif" "zone9:marks9.tif:utm9.tif" \
    "south:marks_s56.tif:south_geo.tif"; do
  IFS=: read -r name picture grid <<<"$scene"
  printf 'textures\n%s marks_%s\nobjects\n%s grid marks_%s\nend\n' "$picture" "$name" "$grid" "$name" >"draped_$name.zeb"
done
cd - >/dev/null

shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" shots="$shots" <<'TCL'
# The frame's EPSG code for each zone spec the scene may hold.
proc epsgOf {projection} {
    if {![regexp {^UTM\.ZONE(\d+)$} $projection -> zone]} { return {} }
    return EPSG:[expr {32600 + $zone}]
}
# Longitude and latitude into the scene's frame, by PROJ.
proc toFrame {lon lat} {
    return [exec gdaltransform -s_srs EPSG:4326 -t_srs [epsgOf $::currentProjection] -output_xy << "$lon $lat"]
}
proc lastName {} { return [lindex [lindex [.side.objects get 0 end] end] 2] }
proc objectNames {} {
    set names {}
    foreach row [.side.objects get 0 end] { lappend names [lindex $row 2] }
    return $names
}
# The world height an object answers at a longitude and latitude, or hole.
proc heightAt {name lon lat} {
    lassign [toFrame $lon $lat] x y
    set h [kv tellObject $name getat [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}]]
    if {$h == -1e7} { return hole }
    return [expr {$h + [kv getOrigin z]}]
}
# From a pose 15 km south of and above the mark, looking north 45 degrees
# down: a shot named name, the mark's screen point and the mean colours
# there and 160 pixels west of it.
proc shotOfMark {name lon lat height} {
    lassign [toFrame $lon $lat] mx my
    set lx [expr {$mx - [kv getOrigin x]}]
    set ly [expr {$my - [kv getOrigin y]}]
    set lz [expr {$height - [kv getOrigin z]}]
    kv posable set Window.main xyzphs $lx [expr {$ly - 15000}] [expr {$lz + 15000}] 45 0 1
    set ::shotDone 0
    afterRefined 1500 [list apply {{name lx ly lz} {
        set shot $::shots/$name.png
        snap $shot
        lassign [.glwindow plotPoint world $lx $ly $lz] sx sy
        set ::shotResult [list [list [expr {round($sx)}] [expr {round($sy)}]] \
            [regionMean $shot [expr {int($sx) - 2}] [expr {int($sy) - 2}] 5 5] \
            [regionMean $shot [expr {int($sx) - 160}] [expr {int($sy) - 2}] 5 5]]
        set ::shotDone 1
    }} $name $lx $ly $lz]
    vwait ::shotDone
    return $::shotResult
}
proc loadFile {file} {
    set before [.side.objects size]
    kv loadobject $::data/$file
    return [expr {[.side.objects size] == $before + 1}]
}
# The mark's heights: the surface's formula plus the plateau.
set markLon -123.7
set markLat 49.2
set markHeight [expr {300 + 40 * sin(0.5 * 20) * cos(0.3 * 25) + 600}]
# Places on the swell, at cell centres of the geographic grid (so that
# gdallocationinfo answers the cell itself), away from the plateau.
set swell {-123.955 49.055  -123.405 49.345  -123.905 49.405  -123.305 48.995  -123.555 49.105}

# Each file alone: its frame, the plateau where PROJ puts the mark, the
# swell's heights as gdallocationinfo gives them from the geographic grid.
foreach {file zone name note} {
    geo.tif UTM.ZONE10 geo_tif {reprojected from WGS 84 into the scene's UTM zone 10}
    utm10.tif UTM.ZONE10 utm10_tif {}
    utm9.tif UTM.ZONE9 utm9_tif {}
    lcc.tif UTM.ZONE10 lcc_tif {reprojected from Lambert Conformal Conic* into the scene's UTM zone 10}
    nocrs.asc UTM.ZONE10 nocrs_asc {taken as geographic (WGS 84)}
    utm9.dem UTM.ZONE9 utm9_dem {}
} {
    clearAll
    check $file-loaded [loadFile $file] [.side.objects get 0 end]
    check $file-frame [expr {$::currentProjection eq $zone}] $::currentProjection
    if {$note ne {}} {
        check $file-says [string match "*$note*" [.status cget -text]] [.status cget -text]
    }
    set got [heightAt $name $markLon $markLat]
    check $file-mark [expr {$got ne {hole} && abs($got - $markHeight) < 3}] "$got, formula $markHeight"
    set worst {}
    foreach {lon lat} $swell {
        set want [exec gdallocationinfo -valonly -wgs84 $data/geo.tif $lon $lat]
        set got [heightAt $name $lon $lat]
        if {$got eq {hole} || abs($got - $want) > 1.5} { set worst "$lon $lat: $got, GDAL $want"; break }
    }
    check $file-heights [expr {$worst eq {}}] $worst
    # From the same pose over the mark, the plateau is at the same screen
    # point in every file: a shot shows its top there, the swell beside it.
    lassign [shotOfMark [string map {. _} $file] $markLon $markLat $markHeight] point top beside
    lappend ::markPoints $point
    set diff 0
    foreach a $top b $beside { set diff [expr {$diff + abs($a - $b)}] }
    # A DEM draws itself white: its plateau cannot be told by colour.
    if {![string match *.dem $file]} {
        check $file-shot [expr {$diff > 0.3}] "top $top, beside $beside"
    }
}
check same-screen-point [expr {[llength [lsort -unique $::markPoints]] == 1}] $::markPoints

# Pairs in both orders: the first file's frame holds, the second is brought
# into it, and both have the plateau where PROJ puts the mark.
foreach {first second zone} {
    utm10.tif geo.tif UTM.ZONE10
    geo.tif utm10.tif UTM.ZONE10
    utm9.tif geo.tif UTM.ZONE9
    geo.tif utm9.tif UTM.ZONE10
    utm9.tif lcc.tif UTM.ZONE9
    lcc.tif utm9.tif UTM.ZONE10
    utm10.tif utm9.dem UTM.ZONE10
    utm9.dem utm10.tif UTM.ZONE9
    utm10.tif nocrs.asc UTM.ZONE10
} {
    clearAll
    set pair "$first+$second"
    check $pair-loaded [expr {[loadFile $first] && [loadFile $second]}] [.side.objects get 0 end]
    check $pair-frame [expr {$::currentProjection eq $zone}] $::currentProjection
    foreach name [objectNames] {
        set got [heightAt $name $markLon $markLat]
        check $pair-$name-mark [expr {$got ne {hole} && abs($got - $markHeight) < 3}] "$got, formula $markHeight"
        lassign $swell lon lat
        set want [exec gdallocationinfo -valonly -wgs84 $data/geo.tif $lon $lat]
        set got [heightAt $name $lon $lat]
        check $pair-$name-swell [expr {$got ne {hole} && abs($got - $want) < 1.5}] "$got, GDAL $want"
    }
}
# The second of another zone says it was reprojected, and from what.
clearAll
loadFile utm10.tif
loadFile utm9.tif
check zone-says [string match {*utm9.tif: reprojected from WGS 84 / UTM zone 9N into the scene's UTM zone 10*} \
                     [.status cget -text]] [.status cget -text]

# Drapes: a geographic picture (a GeoTIFF) over the zone 10 grid, which it
# brings zone 10 for; a JPEG with a world file and a .prj in zone 9 over the
# geographic grid; a GeoTIFF picture and a grid of zone 9 into a scene that
# a zone 10 grid holds already, both warped; a picture in UTM zone 56 south
# over a geographic grid of the south.  The mark is red on the plateau, the
# rest blue.
foreach {scene first lon lat height} [list \
        draped_geopic.zeb {} -123.7 49.2 $markHeight \
        draped_world.zeb {} -123.7 49.2 $markHeight \
        draped_zone9.zeb utm10.tif -123.7 49.2 $markHeight \
        draped_south.zeb {} 151.3 -33.7 [expr {300 + 40 * sin(0.5 * 20) * cos(0.3 * 25) + 600}]] {
    clearAll
    if {$first ne {}} {
        # The grid that gave the scene its frame stays, hidden.
        loadFile $first
        kv hideobject [lindex [lindex [.side.objects get 0] 0] 0]
    }
    kv loadobject $data/$scene
    check $scene-loaded [expr {[lastName] eq {grid}}] "[.side.objects get 0 end] [.status cget -text]"
    set got [heightAt grid $lon $lat]
    check $scene-mark [expr {$got ne {hole} && abs($got - $height) < 3}] "$got, formula $height"
    lassign [shotOfMark [file rootname $scene] $lon $lat $height] point top beside
    lassign $top r g b
    check $scene-red-on-mark [expr {$r > 0.4 && $r > 2 * $b && $r > 2 * $g}] "$r $g $b"
    lassign $beside r g b
    check $scene-blue-beside [expr {$b > 0.3 && $b > 1.5 * $r}] "$r $g $b"
}

# Nothing opens to an empty scene without a word: a georeferenced band of
# 8-bit samples is terrain; of a stack of bands the first is, and the window
# says so; a picture alone says that it draws nothing by itself.
clearAll
check byte-terrain [loadFile byte.tif] [.side.objects get 0 end]
clearAll
check stack-terrain [loadFile stack.tif] [.side.objects get 0 end]
check stack-says [string match {*stack.tif: holds 2 bands; band 1 is taken as heights*} [.status cget -text]] \
    [.status cget -text]
set got [heightAt stack_tif -123.7 49.2]
check stack-mark [expr {$got ne {hole} && abs($got - $markHeight) < 3}] "$got, formula $markHeight"
clearAll
kv loadobject $data/marks_geo.tif
check picture-says [string match {*marks_geo.tif: a picture of 3 bands is shown as a texture only*} \
                        [.status cget -text]] [.status cget -text]

# The readouts in the south: zone 56 south, the zone's own northing (false
# northing 10,000 km), latitude and longitude as PROJ has them.
clearAll
loadFile south_utm.tif
check south-frame [expr {$::currentProjection eq {UTM.ZONE56}}] $::currentProjection
lassign [exec gdaltransform -s_srs EPSG:4326 -t_srs EPSG:32756 -output_xy << "151.3 -33.7"] ex ny
set got [heightAt south_utm_tif 151.3 -33.7]
check south-mark [expr {$got ne {hole} && abs($got - $markHeight) < 3}] "$got, formula $markHeight"
lassign [toFrame 151.3 -33.7] fx fy
check south-northing-shift [expr {abs($fy + 10000000 - $ny) < 0.01}] "$fy $ny"
kv posable set Window.main xyzphs [expr {$fx - [kv getOrigin x]}] [expr {$fy - [kv getOrigin y]}] 5000 90 0 1
update
set text [.viewstatus cget -text]
set pattern "View at: UTM 56S [format %.2f $fx] E [format %.2f $ny] N, *(33.700000 S, 151.300000 E)*"
check south-readout [string match $pattern $text] "$text (wanted $pattern)"
exit 0
TCL
expect_rc 0
expect_checks 113
finish
