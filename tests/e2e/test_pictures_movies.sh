#!/usr/bin/env bash
# Pictures and movies that other tools write, shown on texture screens in the
# running viewer: a plain PBM as netpbm writes it, a PGM of maximum value 15,
# a grey run-length SGI file and an RGBA TIFF with unassociated alpha at half
# show the colours their writers decode; an MPEG-1 system stream with sound
# (ffmpeg -f mpeg) plays its colour bars; and an MP3 file, a 4-byte movie and
# a cut movie beside its world file are refused with a message while the
# viewer goes on answering.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
# Each picture is one colour, 16 x 16; the reader finds its format from what
# it holds, whatever its name.
convert -size 16x16 xc:black pbm:- | pnmtoplainpnm >"$data/plainpbm.tif"
convert -size 16x16 xc:white -depth 8 pgm:- | pamdepth 15 >"$data/maximum15.tif"
pgmmake 0.784 16 16 | pnmtosgi -rle >"$data/greysgi.tif"
convert -size 16x16 xc:'rgba(255,0,0,0.5)' tiff:"$data/unassociated.tif"
ffmpeg -loglevel error -f lavfi -i smptebars=size=176x144:rate=25 -f lavfi -i sine=frequency=440 -t 2 \
  -c:v mpeg1video -c:a mp2 -f mpeg "$data/bars.mpg"
ffmpeg -loglevel error -f lavfi -i sine=frequency=440 -t 1 -c:a libmp3lame "$data/tone.mp3"
printf '\000\000\001\263' >"$data/start.mpg"
head -c 870 "$data/bars.mpg" >"$data/cut.mpg"
printf '1 0 0 -1 0 0\n' >"$data/cut.mgw"
# Screens of 64 x 64 units in the x-z plane, read from -y.
# Away from the vertical axis, whose labels would cover a screen.
set -- -330 -190 190 330
for name in plainpbm maximum15 greysgi unassociated; do
  x=$1
  shift
  printf 'BEGIN SCREEN 1.0\nPOSITION %d 0 140\nSCREEN_NORMAL 0 -1 0\nSCREEN_UP 0 0 1\nPIXEL_SIZE 4\nLOCAL_ORIGIN 0 0 0\n%s.tif\n' \
    "$x" "$name" >"$data/$name.screen"
done
printf 'BEGIN SCREEN 1.0\nPOSITION 0 0 -140\nSCREEN_NORMAL 0 -1 0\nSCREEN_UP 0 0 1\nPIXEL_SIZE 1\nLOCAL_ORIGIN 0 0 0\nbars.mpg\n' \
  >"$data/movie.screen"
cat >"$data/scene.zeb" <<'ZEB'
textures
objects
plainpbm.screen plainpbm default
maximum15.screen maximum15 default
greysgi.screen greysgi default
unassociated.screen unassociated default
movie.screen movie default
end
ZEB
shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" shots="$shots" <<'TCL'
kv loadobject $data/scene.zeb
kv posable set Window.main xyzphs 0 -700 0 0 0 1
.glwindow bgcolor #000000
# On a white screen the picture shows at three quarters of its alpha.
proc shown {r g b a} {
    set k [expr {int($a * 0.75) / 255.0}]
    return [list [expr {1 - $k + $k * $r / 255.0}] [expr {1 - $k + $k * $g / 255.0}] [expr {1 - $k + $k * $b / 255.0}]]
}
proc same {got want} {
    foreach a $got b $want { if {abs($a - $b) > 0.05} { return 0 } }
    return 1
}
afterRefined 1500 {
    snap $shots/pictures.png
    foreach x {-330 -190 190 330} {name want} [list plainpbm [shown 0 0 0 255] maximum15 [shown 255 255 255 255]                              greysgi [shown 200 200 200 255] unassociated [shown 255 0 0 128]] {
        set got [colourAt $shots/pictures.png $x 0 140 3]
        check $name [same $got $want] [list got $got want $want]
    }
    kv tellObject movie loop 0
    kv tellObject movie play
    afterRefined 600 {
        snap $shots/movie.png
        # smptebars: the left bar is light grey, the second yellow, the
        # third cyan (top two thirds of the frame).
        set grey [colourAt $shots/movie.png -75 0 -110 3]
        set yellow [colourAt $shots/movie.png -50 0 -110 3]
        set cyan [colourAt $shots/movie.png -25 0 -110 3]
        check movie-grey-bar [expr {[lindex $grey 0] > 0.6 && abs([lindex $grey 0] - [lindex $grey 2]) < 0.1}] $grey
        check movie-yellow-bar [expr {[lindex $yellow 0] > 0.6 && [lindex $yellow 2] < 0.4}] $yellow
        check movie-cyan-bar [expr {[lindex $cyan 0] < 0.4 && [lindex $cyan 2] > 0.6}] $cyan
        foreach name {tone.mp3 start.mpg cut.mgw} {
            kv loadobject [file join $data $name]
            puts "answered after $name"
        }
        puts DONE
        exit 0
    }
}
TCL
expect_checks 7
expect_line DONE
expect_line "answered after tone.mp3"
expect_line "answered after start.mpg"
expect_line "answered after cut.mgw"
expect_err_line "$data/tone.mp3 is MPEG audio, without pictures: movie textures play MPEG-1 video"
expect_err_line "$data/start.mpg is cut short or damaged: it has no complete sequence header"
expect_err_line "$data/cut.mpg is cut short or damaged: it holds no complete picture"
cp "$shots/movie.png" "${KV_BUILD:-$KV_TMP}/pictures_movies.png" 2>/dev/null || true
finish
