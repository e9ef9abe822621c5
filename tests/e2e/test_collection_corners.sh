#!/usr/bin/env bash
# A picture of a texture collection lying level on its four corners shows
# each corner of the picture at the corner the file gives it, seen from
# above through the running viewer: a picture made by ImageMagick with a
# red top-left, green top-right, blue bottom-left and yellow bottom-right
# quarter, its corners given bottom-left, top-left, top-right, bottom-right
# as south-west, north-west, north-east and south-east, comes up red in the
# north-west, green in the north-east, blue in the south-west and yellow in
# the south-east: neither mirrored nor upside down.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data/photos" "$shots"
convert -size 32x24 xc:red xc:lime +append \( -size 32x24 xc:blue xc:yellow +append \) -append \
  -depth 8 "ppm:$data/photos/quarters.ppm"
cat >"$data/quarters.img" <<'IMG'
BEGIN IMAGEFILE 1.1
HOVER
LOCAL_ORIGIN 0 0 0
% x1 y1 x2 y2 x3 y3 x4 y4 z file
-100 -75 -100 75 100 75 100 -75 0 photos/quarters.ppm
IMG

kv_tcl data="$data" shots="$shots" <<'TCL'
.glwindow bgcolor #000000
set widgetVisible -1
kv loadobject $data/quarters.img
kv posable set Window.main xyzphs 0 0 0 90 0 2
kv tellObject Object.quarters_img image activate 0
proc is {want rgb} {
    lassign $rgb r g b
    switch $want {
        red { expr {$r > 0.6 && $g < 0.3 && $b < 0.3} }
        green { expr {$g > 0.6 && $r < 0.3 && $b < 0.3} }
        blue { expr {$b > 0.6 && $r < 0.3 && $g < 0.3} }
        yellow { expr {$r > 0.6 && $g > 0.6 && $b < 0.3} }
    }
}
afterRefined 500 {
    set shot $shots/quarters.png
    snap $shot
    # The mean {r g b} of a 9-pixel square of the shot about each corner.
    foreach {corner x y want} {north-west -50 40 red north-east 50 40 green south-west -50 -40 blue south-east 50 -40 yellow} {
        set rgb [colourAt $shot $x $y 0 4]
        check $corner-$want [is $want $rgb] $rgb
    }
    puts DONE
    exit 0
}
TCL
expect_checks 4
expect_line DONE
finish
