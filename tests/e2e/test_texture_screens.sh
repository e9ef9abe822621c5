#!/usr/bin/env bash
# A texture screen and a texture collection in the running viewer: the
# screen plays a movie made by ffmpeg, its play, pause, stop and the stop at
# the movie's end reach the script's userEvent; a click on a collection's
# placeholder loads its picture (made by ImageMagick), which then shows
# where the placeholder was.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data/photos"
ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v mpeg1video -f mpeg1video "$data/clip.mpg"
convert -size 64x48 xc:'#00c8ff' -depth 8 "ppm:$data/photos/cyan.ppm"
# A 160 x 120 screen standing in the x-z plane, read from -y.
cat >"$data/movie.screen" <<'SCREEN'
BEGIN SCREEN 1.0
POSITION 0 0 0
SCREEN_NORMAL 0 -1 0
SCREEN_UP 0 0 1
PIXEL_SIZE 1
LOCAL_ORIGIN 0 0 0
clip.mpg
SCREEN
# One picture lying level in front of the screen, one beside it whose file
# is missing.
cat >"$data/photos.img" <<'IMG'
BEGIN IMAGEFILE 1.1
HOVER
LOCAL_ORIGIN 0 0 0
% x1 y1 x2 y2 x3 y3 x4 y4 z file
-60 -160 -60 -60 60 -60 60 -160 -70 photos/cyan.ppm
70 -160 70 -60 150 -60 150 -160 -70 photos/gone.ppm
IMG
cat >"$data/scene.zeb" <<'ZEB'
textures
objects
movie.screen movie default
photos.img photos default
end
ZEB
shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" shots="$shots" <<'TCL'
proc userEvent {args} { puts "userEvent [lindex $args 0] [string match *movie [lindex $args 1]] [lindex $args 2]" }
kv loadobject $data/scene.zeb
kv posable set Window.main xyzphs 0 -60 -20 35 0 5
.glwindow bgcolor #000000
afterRefined 1500 {
    snap $shots/before.png
    lassign [colourAt $shots/before.png 0 -110 -70] r g b
    check placeholder-yellow [expr {$r > 0.6 && $g > 0.6 && $b < 0.2}] [list $r $g $b]
    lassign [.glwindow plotPoint world 0 -110 -70] sx sy
    .glwindow mouse [expr {int($sx)}] [expr {int($sy)}] 0 1 0
    .glwindow mouse [expr {int($sx)}] [expr {int($sy)}] 0 1 1
    lassign [.glwindow plotPoint world 110 -110 -70] mx my
    .glwindow mouse [expr {int($mx)}] [expr {int($my)}] 0 1 0
    .glwindow mouse [expr {int($mx)}] [expr {int($my)}] 0 1 1
    kv tellObject movie loop 0
    kv tellObject movie play
    afterRefined 400 {
        snap $shots/playing.png
        lassign [colourAt $shots/playing.png 0 -110 -70] r g b
        check picture-cyan [expr {$r < 0.2 && $g > 0.5 && $b > 0.7}] [list $r $g $b]
        lassign [colourAt $shots/playing.png 110 -110 -70] r g b
        check missing-keeps-placeholder [expr {$r > 0.6 && $g > 0.6 && $b < 0.2}] [list $r $g $b]
        # The movie's test pattern, not the grey of a texture without frames.
        lassign [.glwindow plotPoint world -70 0 50] ax ay
        lassign [.glwindow plotPoint world 70 0 -50] bx by
        set spread [exec convert $shots/playing.png -crop [expr {int($bx - $ax)}]x[expr {int($by - $ay)}]+[expr {int($ax) + [lindex [glOrigin] 0]}]+[expr {int($ay) + [lindex [glOrigin] 1]}] +repage -colorspace Gray -format %\[fx:standard_deviation\] info:]
        check movie-frames [expr {$spread > 0.1}] $spread
        kv tellObject movie pause
        kv tellObject movie play
        # Looping off: the one-second movie ends, and the screen stops.
        after 2500 {
            puts DONE
            exit 0
        }
    }
}
TCL
expect_checks 4
expect_line DONE
expect_line "userEvent textureScreen 1 play"
expect_line "userEvent textureScreen 1 pause"
expect_line "userEvent textureScreen 1 stop"
expect_out "INFO: Texture selected:"
expect_out "ERROR: CANNOT LOAD TEXTURE FILE!"
expect_err_line "TextureScreen: Creating 160 X 120"
cp "$shots/playing.png" "${KV_BUILD:-$KV_TMP}/texture_screens.png" 2>/dev/null || true
finish
