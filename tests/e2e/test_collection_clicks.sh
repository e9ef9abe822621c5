#!/usr/bin/env bash
# A texture collection as a user meets it: loaded first into an empty
# scene, its LOCAL_ORIGIN (not its first picture) becomes the scene's
# origin, so its pictures stand at the coordinates the file gives them; a
# real click on a placeholder shows its picture (made by ImageMagick); a
# picture whose file is missing stays a placeholder, the status line saying
# so, and once the file is there the next click shows it.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data/photos"
convert -size 64x48 xc:'#00c8ff' -depth 8 "ppm:$data/photos/cyan.ppm"
# Two pictures lying level around (0, -600) and (150, -600).
cat >"$data/photos.img" <<'IMG'
BEGIN IMAGEFILE 1.1
HOVER
LOCAL_ORIGIN 0 0 0
% x1 y1 x2 y2 x3 y3 x4 y4 z file
-50 -650 -50 -550 50 -550 50 -650 0 photos/cyan.ppm
100 -650 100 -550 200 -550 200 -650 0 photos/late.ppm
IMG
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
# The colour (0..1) about the world point x y 0 in a new shot.
proc shotColour {name x y} {
    return [colourAt [shot $name] $x $y 0]
}
proc yellow {c} { lassign $c r g b; expr {$r > 0.6 && $g > 0.6 && $b < 0.2} }
proc cyan {c} { lassign $c r g b; expr {$r < 0.2 && $g > 0.5 && $b > 0.7} }
# A real click on the world point x y 0.
proc clickAt {x y} {
    lassign [.glwindow plotPoint world $x $y 0] sx sy
    xclick .glwindow $sx $sy
}

kv loadobject [file join $data photos.img]
check origin [expr {[kv getOrigin x] == 0 && [kv getOrigin y] == 0}] "[kv getOrigin x] [kv getOrigin y]"
.glwindow bgcolor #000000
set widgetVisible -1
kv posable set Window.main xyzphs 75 -600 0 -89 0 2
set c [shotColour placeholders 0 -600]
check placeholder-where-the-file-says [yellow $c] $c
clickAt 0 -600
check picture-shown [waitFor {cyan [shotColour clicked 0 -600]}]
.status configure -text {}
clickAt 150 -600
set c [shotColour missing 150 -600]
check missing-keeps-placeholder [yellow $c] $c
# The status line says why.
check missing-said [waitFor {expr {[.status cget -text] eq "[file join $data photos late.ppm]: No such file"}}] [.status cget -text]
file copy [file join $data photos cyan.ppm] [file join $data photos late.ppm]
# A few pixels from the first click: two clicks within a pixel of each
# other make a double click, however long apart.
clickAt 160 -590
check mended-picture-shown [waitFor {cyan [shotColour mended 150 -600]}]
puts DONE
exit 0
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 6
expect_no_out "bgerror"
expect_out "ERROR: CANNOT LOAD TEXTURE FILE!"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
