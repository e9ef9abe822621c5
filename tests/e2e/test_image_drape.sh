#!/usr/bin/env bash
# An image draped over terrain through its world file: the demo seafloor
# with a chart of four coloured quarters (made by ImageMagick) whose world
# file lays it over the grid's whole extent.  Each quarter of the terrain
# shows its colour; a chart given without a usable image falls back to the
# default picture.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data"
# 360 x 300 pixels of 100 m: the grid's 36 x 30 km from its north-west
# corner at (500000, 7030000).
convert -size 180x150 xc:red xc:lime +append \( -size 180x150 xc:blue xc:yellow +append \) -append \
  -type truecolor "tiff:$data/chart.tif"
printf '100.0\n0.0\n0.0\n-100.0\n500000.0\n7030000.0\n' >"$data/chart.tfw"
printf '100.0 0 0 -100.0 500000 7030000\n' >"$data/nothing.jgw"
cat >"$data/draped.zeb" <<'ZEB'
textures
chart.tfw chart
objects
seafloor.gutm seafloor chart
end
ZEB

shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" shots="$shots" <<'TCL'
# The colour at a world point of the terrain, scaled so that its largest
# channel is 1.
proc hueAt {file x y} {
    lassign [colourAt $file $x $y [kv tellObject seafloor getat $x $y] 3] r g b
    set m [expr {max($r, $g, $b, 0.001)}]
    return [list [expr {$r / $m}] [expr {$g / $m}] [expr {$b / $m}]]
}
# A quarter of the terrain's own colour (the built-in table's cyan here)
# shows through the picture.
proc dominant {hue want} {
    foreach v $hue w $want {
        if {$w == 1 && $v < 0.8} { return 0 }
        if {$w == 0 && $v > 0.6} { return 0 }
    }
    return 1
}
kv loadobject $data/draped.zeb
kv posable set Window.main xyzphs 18000 14000 -2500 50 20 0.035
.glwindow setHeightExaggeration 3
.glwindow bgcolor #000000
afterRefined 2500 {
    snap $shots/draped.png
    foreach {name x y want} {
        north-west-red 7000 23000 {1 0 0}
        north-east-lime 29000 23000 {0 1 0}
        south-west-blue 7000 7000 {0 0 1}
        south-east-yellow 29000 7000 {1 1 0}
    } {
        set hue [hueAt $shots/draped.png $x $y]
        check $name [dominant $hue $want] $hue
    }
    catch {kv loadobject $data/nothing.jgw}
    puts DONE
    exit 0
}
TCL
expect_checks 4
expect_line DONE
expect_err_line "Loading $data/chart.tif"
expect_err_line "Error loading image"
cp "$shots/draped.png" "${KV_BUILD:-$KV_TMP}/image_drape.png" 2>/dev/null || true
finish
