#!/usr/bin/env bash
# Texture screens as a user sees them: an 8 x 6 TIFF of distinct colours
# (written by ImageMagick) on a screen shows every texel at its place, with
# no border column or row, and keeps its size and shape under a height
# exaggeration of 3; a movie screen's pop-up menu (a real right-click) has
# a Loop entry that keeps the movie playing past its end.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
# Texel (x, y), y from the top: red 30 x + 15, green 40 y + 20, blue
# alternating 40 and 200 (neighbours differ by 22 or more as shown).
{
  echo "P3 8 6 255"
  for y in 0 1 2 3 4 5; do for x in 0 1 2 3 4 5 6 7; do
    echo "$((30 * x + 15)) $((40 * y + 20)) $(((x + y) % 2 * 160 + 40))"
  done; done
} >"$data/pic.ppm"
convert "$data/pic.ppm" -depth 8 -compress none "$data/pic.tif"
ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v mpeg1video -f mpeg1video "$data/clip.mpg"
# An 80 x 60 screen centred 20 above the origin, read from -y, and a movie
# screen to its right.
cat >"$data/pic.screen" <<'SCREEN'
BEGIN SCREEN 1.0
POSITION 0 0 20
SCREEN_NORMAL 0 -1 0
SCREEN_UP 0 0 1
PIXEL_SIZE 10
LOCAL_ORIGIN 0 0 0
pic.tif
SCREEN
cat >"$data/movie.screen" <<'SCREEN'
BEGIN SCREEN 1.0
POSITION 400 0 20
PIXEL_SIZE 0.5
LOCAL_ORIGIN 0 0 0
clip.mpg
SCREEN
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc userEvent {args} { lappend ::events [lindex $args 2] }
set ::events {}
# The colour (0..255) about the drawn place of the world point x 0 z.
proc bytesAt {file x z} {
    return [lmap c [colourAt $file $x 0 $z] {expr {round($c * 255)}}]
}
# The texels that do not show their own colour at their centres, when the
# screen's centre is drawn at height e x 20 (a texel keeps its place
# relative to it).  An image texture keeps three quarters of its alpha (191
# of 255): the screen's white shows through the rest.
proc onWhite {c} { expr {round($c * 191 / 255.0 + 255 * (1 - 191 / 255.0))} }
proc wrongTexels {file e} {
    set wrong {}
    for {set y 0} {$y < 6} {incr y} {
        for {set x 0} {$x < 8} {incr x} {
            set want [list [onWhite [expr {30 * $x + 15}]] [onWhite [expr {40 * $y + 20}]] [onWhite [expr {($x + $y) % 2 * 160 + 40}]]]
            set z [expr {(20.0 * $e + 25 - 10 * $y) / $e}]
            set got [bytesAt $file [expr {-35 + 10 * $x}] $z]
            foreach a $want b $got { if {abs($a - $b) > 15} { lappend wrong "$x,$y: $got not $want"; break } }
        }
    }
    return $wrong
}

kv loadobject [file join $data pic.screen]
kv loadobject [file join $data movie.screen]
.glwindow bgcolor #000000
set widgetVisible -1
kv posable set Window.main xyzphs 0 0 20 0 0 6
set wrong [wrongTexels [shot plain] 1]
check every-texel [expr {$wrong eq {}}] $wrong
# Just outside the picture's left and bottom edges the background shows.
lassign [bytesAt $::shots/plain.png -41 0] r g b
check no-border-column [expr {$r + $g + $b < 60}] "$r $g $b"
.glwindow setHeightExaggeration 3
set wrong [wrongTexels [shot exaggerated] 3]
check upright-under-exaggeration [expr {$wrong eq {}}] $wrong
.glwindow setHeightExaggeration 1

# The movie screen's menu: Loop, chosen with a real right-click, keeps a
# movie whose looping was off playing past its one-second end.
kv tellObject movie_screen loop 0
kv posable set Window.main xyzphs 400 0 20 0 0 6
shot movie
lassign [.glwindow plotPoint world 400 0 20] sx sy
set rx [expr {[winfo rootx .glwindow] + int($sx)}]
set ry [expr {[winfo rooty .glwindow] + int($sy)}]
exec xdotool mousemove --sync $rx $ry mousedown 3
check menu-posted [waitFor {winfo ismapped .popupTextureScreen}]
set loop [.popupTextureScreen index Loop]
check loop-entry [expr {$loop ne "none" && [.popupTextureScreen entrycget $loop -label] eq "Loop"}]
if {$loop eq "none"} { exit 1 }
set ey [expr {[winfo rooty .popupTextureScreen] + [.popupTextureScreen yposition $loop] + 5}]
exec xdotool mousemove --sync [expr {[winfo rootx .popupTextureScreen] + 15}] $ey mouseup 3
check menu-done [waitFor {expr {![winfo ismapped .popupTextureScreen]}}]
kv tellObject movie_screen play
after 2500 {set ::played 1}
vwait ::played
check loops-past-its-end [expr {$::events eq {play}}] $::events
puts DONE
exit 0
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 7
expect_no_out "bgerror"
expect_err_line "TextureScreen: Creating 8 X 6"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
