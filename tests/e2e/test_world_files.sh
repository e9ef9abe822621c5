#!/usr/bin/env bash
# World files in the running viewer.  A picture of 40 x 40 pixels whose
# world file says REPEAT tiles the whole terrain edge to edge: red and blue
# stripes 2 km wide, every tile where the world file puts it, far from the
# picture itself too, and nothing else between them.  A world file with a
# note after its first number is refused with a message in the status line
# that names the file and the word where the reading stopped; the same six
# numbers bare drape the picture.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
# Flat terrain of 40 x 40 km, 100 m above its origin.
/usr/bin/python3 - "$data/flat.gutm" <<'PY'
import sys
rows = ["BEGIN GUTM 1.1", "COLS_ROWS 41 41", "CELLSIZE 1000", "SHAPE FULLGRID", "LOCAL_ORIGIN 500000.0 7000000.0 0.0"]
rows += [" ".join(["100.0"] * 41)] * 41
open(sys.argv[1], "w").write("\n".join(rows) + "\n")
PY
# 40 x 40 pixels of 100 m: a tile of 4 x 4 km, its west half red and its
# east half blue, its top-left corner at the terrain's north-west corner.
convert -size 20x40 xc:red xc:blue +append -type truecolor "tiff:$data/tile.tif"
printf '100.0\n0.0\n0.0\n-100.0\n500000.0\n7030000.0\nREPEAT\n' >"$data/tile.tfw"
convert -size 40x40 xc:lime -type truecolor "tiff:$data/noted.tif"
cp "$data/noted.tif" "$data/bare.tif"
printf '100.0    size of a pixel in x\n0.0\n0.0\n-100.0\n500000.0\n7030000.0\n' >"$data/noted.tfw"
printf '100.0\n0.0\n0.0\n-100.0\n500000.0\n7030000.0\n' >"$data/bare.tfw"
for name in tiled:tile noted:noted bare:bare; do
  printf 'textures\n%s.tfw %s\nobjects\nflat.gutm flat %s\nend\n' "${name#*:}" "${name#*:}" "${name#*:}" >"$data/${name%:*}.zeb"
done
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl_file data="$data" shots="$shots" <<'TCL'
# The colour at a world point of the flat terrain, scaled so that its
# largest channel is 1.
proc hueAt {file x y} {
    lassign [colourAt $file $x $y 100] r g b
    set m [expr {max($r, $g, $b, 0.001)}]
    return [list [expr {$r / $m}] [expr {$g / $m}] [expr {$b / $m}]]
}
proc isRed {hue} { lassign $hue r g b; expr {$r == 1 && $g < 0.35 && $b < 0.35} }
proc isBlue {hue} { lassign $hue r g b; expr {$b == 1 && $r < 0.35 && $g < 0.35} }
proc isLime {hue} { lassign $hue r g b; expr {$g == 1 && $r < 0.35 && $b < 0.35} }
.glwindow bgcolor #000000
# The on-screen widgets would cover parts of the terrain.
set widgetVisible 0
kv loadobject [file join $data tiled.zeb]
.glwindow frame
afterRefined 2500 {
    snap $shots/tiled.png
    # Every tile of the 10 x 10 that cover the terrain: red in its west
    # half and blue in its east half, at three rows across the terrain.
    set wrong {}
    foreach y {6000 20000 34000} {
        for {set k 0} {$k < 10} {incr k} {
            set west [expr {4000 * $k + 1000}]
            set east [expr {4000 * $k + 3000}]
            if {![isRed [hueAt $shots/tiled.png $west $y]]} { lappend wrong "$west,$y [hueAt $shots/tiled.png $west $y]" }
            if {![isBlue [hueAt $shots/tiled.png $east $y]]} { lappend wrong "$east,$y [hueAt $shots/tiled.png $east $y]" }
        }
    }
    check tiles-edge-to-edge [expr {[llength $wrong] == 0}] $wrong
    # Only red and blue between the stripes: no texel of another colour.
    # The box is as wide as the far edge, so it lies on the terrain.
    lassign [.glwindow plotPoint world 2000 38000 100] x0 y1
    lassign [.glwindow plotPoint world 38000 2000 100] - y0
    lassign [.glwindow plotPoint world 38000 38000 100] x1
    lassign [glOrigin] ox oy
    set region [expr {int($x1 - $x0) - 20}]x[expr {int($y0 - $y1) - 20}]+[expr {$ox + int($x0) + 10}]+[expr {$oy + int($y1) + 10}]
    set others [exec convert $shots/tiled.png -crop $region +repage -fx {(u.g > 0.3 || (u.r < 0.3 && u.b < 0.3)) ? 1 : 0} -format {%[fx:mean]} info:]
    check no-other-colours [expr {$others < 0.002}] $others
    check built-in-row [expr {[lindex [.side.textures get 0 end] 0] eq {0 - (built-in colour table)}}] [.side.textures get 0 end]
    kv clearScene
    kv loadobject [file join $data noted.zeb]
    set status [.status cget -text]
    check noted-refused [string match "Load failed: *noted.tfw*expected six numbers*found \"size\" after 1 of them*" $status] $status
    kv clearScene
    kv loadobject [file join $data bare.zeb]
    .glwindow frame
    afterRefined 1500 {
        snap $shots/bare.png
        check bare-drapes [isLime [hueAt $shots/bare.png 2000 28000]] [hueAt $shots/bare.png 2000 28000]
        puts DONE
        exit 0
    }
}
TCL
expect_checks 5
expect_line DONE
expect_no_out "bgerror"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
