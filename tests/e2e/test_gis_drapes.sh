#!/usr/bin/env bash
# Pictures placed by world files as GIS tools write them, draped in the
# running viewer: GDAL's .tfw (beside a TIFF) and .wld (beside a JPEG), each
# with a .prj from gdalsrsinfo, name the centre of the upper-left pixel, so
# a one-pixel mark lands where GDAL puts it, to within a quarter of a pixel,
# in both axes; a southern picture whose world file gives the zone's own
# northings and has no .prj lands on the southern grid it is made for; a
# drape that lands on no grid says so in the status line.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
command -v gdal_translate >/dev/null || { echo "SKIP: gdal-bin missing"; exit 77; }

# Flat ground of 20 x 20 cells of 28 m (UTM 32N), and the same ground in
# UTM 33S (northings of 9,100,000 m and more).
/usr/bin/python3 - "$data" <<'PY'
import sys
d = sys.argv[1]
for name, x0, y0 in (("ground.asc", 600000.0, 5100000.0), ("south.asc", 400000.0, 9120000.0)):
    with open("%s/%s" % (d, name), "w") as f:
        f.write("ncols 20\nnrows 20\nxllcorner %r\nyllcorner %r\ncellsize 28\n" % (x0, y0))
        for r in range(20):
            f.write(" ".join("-100" for c in range(20)) + "\n")
PY
t() { gdal_translate -q "$@" || echo "gdal_translate $* failed"; }
t -a_srs EPSG:32632 -ot Float32 "$data/ground.asc" "$data/ground.tif"
t -a_srs EPSG:32733 -ot Float32 "$data/south.asc" "$data/south.tif"
# A black picture of 5 x 5 pixels of 28 m with its middle pixel white (a
# mark a JPEG keeps), its middle at (600210, 5100350); GDAL writes the
# world files (the TIFF without georeference inside, so that only the world
# file places it).
convert -size 5x5 xc:black -fill white -draw "point 2,2" -depth 8 -type truecolor "ppm:$data/pic.ppm"
t -of GTiff -co TFW=YES -co PROFILE=BASELINE -a_srs EPSG:32632 -a_ullr 600140 5100420 600280 5100280 \
  "$data/pic.ppm" "$data/pic.tif"
t -of JPEG -co WORLDFILE=YES -co QUALITY=100 -a_srs EPSG:32632 -a_ullr 600140 5100420 600280 5100280 \
  "$data/pic.ppm" "$data/photo.jpg"
rm -f "$data"/*.aux.xml
gdalsrsinfo -o wkt_esri EPSG:32632 >"$data/pic.prj"
cp "$data/pic.prj" "$data/photo.prj"
# The same picture in UTM 33S, its world file in the zone's own northings
# and no .prj, as a GIS user copies one.
t -of GTiff -co TFW=YES -co PROFILE=BASELINE -a_srs EPSG:32733 -a_ullr 400140 9120420 400280 9120280 \
  "$data/pic.ppm" "$data/spic.tif"
rm -f "$data"/*.aux.xml "$data/spic.prj"
for scene in pic.tfw:ground.tif photo.wld:ground.tif spic.tfw:south.tif spic.tfw:ground.tif; do
  texture=${scene%%:*} grid=${scene##*:}
  # Each texture named for its file: one left from an earlier scene is no
  # stand-in for another.
  printf 'textures\n%s %s\nobjects\n%s %s %s\nend\n' "$texture" "${texture%.*}" "$grid" ground "${texture%.*}" \
    >"$data/${texture%.*}_on_${grid%.*}.zeb"
done

kv_tcl data="$data" <<'TCL'
# The mean colour about world (x, y) on the flat ground (heights -100).
proc hueAt {shot x y} {
    set z [expr {-100 - [kv getOrigin z]}]
    lassign [.glwindow plotPoint world [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}] $z] sx sy
    return [regionMean $shot [expr {int($sx) - 1}] [expr {int($sy) - 1}] 3 3]
}
# Red is bright where the mark is drawn (three quarters of its white over
# the ground's cyan, red 0.32: about 0.8 within a seventh of a pixel of its
# middle, below 0.4 half a pixel away, 0.1 on black).
proc bright {rgb} { lassign $rgb r g b; return [expr {$r > 0.55}] }
# The four places a seventh of a pixel (4 m) about the mark's middle (x, y)
# are bright: a picture half a pixel off in either axis is dark at two.
proc markChecks {name shot x y} {
    foreach {dx dy} {-4 -4  4 -4  -4 4  4 4} {
        set rgb [hueAt $shot [expr {$x + $dx}] [expr {$y + $dy}]]
        check $name-mark-$dx-$dy [bright $rgb] $rgb
    }
}
set steps {}
proc look {x y} {
    # Beside the mark, so that the view's own marks in the middle of the
    # window do not cover it.
    kv posable set Window.main xyzphs [expr {$x + 60 - [kv getOrigin x]}] [expr {$y + 40 - [kv getOrigin y]}] \
        [expr {250 - [kv getOrigin z]}] 90 0 8
}
proc show {scene x y then} {
    clearAll
    kv loadobject $::data/$scene
    look $x $y
    .glwindow bgcolor #000000
    afterRefined 2500 [list apply {{scene x y then} {
        set shot $::data/[file rootname $scene].png
        snap $shot
        set ::status($scene) [.status cget -text]
        # The picture itself is loaded, not a texture left from before.
        set root [lindex [split [file rootname $scene] _] 0]
        set listed [lsearch -glob [.side.textures get 0 end] "* - $root.*"]
        check $root-loaded [expr {$listed >= 0}] "[.side.textures get 0 end]: $::status($scene)"
        markChecks [file rootname $scene] $shot $x $y
        uplevel #0 $then
    }} $scene $x $y $then]
}
show pic_on_ground.zeb 600210 5100350 {
    show photo_on_ground.zeb 600210 5100350 {
        # Without a .prj the world file is read as this viewer's own (its
        # corner the picture's outer one): the mark's middle is half a
        # pixel east and south of GDAL's, at (400224, 9120336), which the
        # scene holds 10,000 km south.
        show spic_on_south.zeb 400224 -879664 {
            check south-no-warning [expr {![string match *lands* $::status(spic_on_south.zeb)]}] \
                $::status(spic_on_south.zeb)
            # A ruler post planted on the southern grid is labelled, in the
            # Objects list too, with the zone's own northing, as the status
            # line's position gives it (the grid spans 9,120,000 to
            # 9,120,560 N), not the scene's negative one.
            set before [.side.objects size]
            set cx [expr {[winfo width .glwindow] / 2}]
            set cy [expr {[winfo height .glwindow] / 2}]
            .glwindow keyboard 10 10 0 r 0 0
            .glwindow mouse $cx $cy 0 1 0
            .glwindow mouse $cx $cy 0 1 1
            set entry [lindex [.side.objects get 0 end] end]
            check ruler-planted [expr {[.side.objects size] == $before + 1}] [.side.objects get 0 end]
            # (The list shows the name with its dots as underscores.)
            set northing [string trim [string map {( {} ) {} _ .} [lindex [split $entry ,] 1]]]
            check ruler-northing [expr {[string is double -strict $northing] && $northing > 9120000 && $northing < 9120560}] $entry
            # In a northern scene the same picture lands nowhere, and the
            # window says so.
            clearAll
            kv loadobject $::data/spic_on_ground.zeb
            set said [.status cget -text]
            check nowhere-said [string match {*spic.tfw*lands on no grid*} $said] $said
            exit 0
        }
    }
}
TCL
expect_rc 0
expect_checks 19
finish
