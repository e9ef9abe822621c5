#!/usr/bin/env bash
# Movies decode in a process of their own: the probe's two MPEG files that
# crash SMPEG (one while it reads the audio headers, one on its decoder
# thread), loaded with -f, with kv loadobject and on texture screens that
# are told to play, are each refused or stopped with a message naming the
# file, and the viewer goes on drawing; a good movie that ffmpeg made plays
# on a screen, its picture changes over time and matches one of the frames
# ffmpeg itself decodes; and a decoder killed from outside (SIGSEGV) leaves
# the movie's last frame on the screen and says so in the status line (and
# again when the screen is told to play).
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
frames="$KV_TMP/frames"
mkdir -p "$data" "$frames"
# The probe's files: audio-info.mpg crashes SMPEG while it reads the audio
# headers (under the sanitizers), video-thread.mpg on its decoder thread.
cp "$KV_TEST_DATA/movies/audio-info.mpg" "$KV_TEST_DATA/movies/video-thread.mpg" "$data/"
ffmpeg -loglevel error -f lavfi -i testsrc=size=352x240:rate=25 -t 2 -c:v mpeg1video -f mpeg1video "$data/good.m1v"
ffmpeg -loglevel error -i "$data/good.m1v" "$frames/%03d.png"
# The good movie's screen far from the axes, whose ticks would cover it.
for name in good audio-info video-thread; do
  file=$name.mpg position="0 0 0"
  [ $name = good ] && file=good.m1v position="3000 0 2000"
  printf 'BEGIN SCREEN 1.0\nPOSITION %s\nSCREEN_NORMAL 0 -1 0\nSCREEN_UP 0 0 1\nPIXEL_SIZE 1\nLOCAL_ORIGIN 0 0 0\n%s\n' \
    "$position" "$file" >"$data/$name.screen"
done
shots="$KV_TMP/shots"
mkdir -p "$shots"

# 1. Started with -f on each damaged movie: refused or stopped, and the
# viewer answers and draws.
for name in audio-info video-thread; do
  kv_tcl shots="$shots" name="$name" -- -f "$data/$name.mpg" <<'TCL'
after 1500 {
    .glwindow bgcolor #204080
    kv posable set Window.main xyzphs 0 -700 0 0 0 1
    afterRefined 300 {
        snap $shots/f-$name.png
        set colour [regionMean $shots/f-$name.png 10 10 20 20]
        check "draws after -f $name" [expr {abs([lindex $colour 2] - 0.5) < 0.05}] $colour
        puts "alive after -f $name"
        exit 0
    }
}
TCL
  expect_checks 1
  expect_line "alive after -f $name"
  if [ $name = video-thread ]; then
    expect_err_line "$data/video-thread.mpg: the movie decoder stopped on this file ("
  fi
done

# 2. In one run: the damaged movies through kv loadobject and on screens
# told to play; then the good movie plays, is paused and compared with
# ffmpeg's frames; then its decoder is killed from outside.
kv_tcl data="$data" shots="$shots" frames="$frames" <<'TCL'
proc status {} { return [.status cget -text] }
# How the killed decoder stopped: the signal, or in a sanitizer build the
# sanitizer's report of it.
proc saysKilled {text} {
    return [regexp {good\.m1v: the movie decoder stopped on this file \((SIGSEGV|a sanitizer report)\)} $text]
}
foreach name {audio-info video-thread} {
    catch {kv loadobject [file join $data $name.mpg]}
    puts "answered loadobject $name"
    kv loadobject [file join $data $name.screen]
    catch {kv tellObject ${name}_screen loop 0}
    catch {kv tellObject ${name}_screen play}
    pause 1500
    puts "answered play $name"
    if {[string match *video-thread* [status]] || [string match *audio-info* [status]]} {
        puts "status: [status]"
    }
    catch {kv deleteobject ${name}_screen}
    catch {kv deleteobject $name}
}
kv loadobject [file join $data good.screen]
# The widgets off: they would cover the screen.
set widgetVisible -1
kv posable set Window.main xyzphs 3000 -200 2000 0 0 1
.glwindow bgcolor #000000
# The screen's rectangle in the widget: its corners projected.
proc screenBox {} {
    lassign [.glwindow plotPoint world 2824 0 2120] x0 y0
    lassign [.glwindow plotPoint world 3176 0 1880] x1 y1
    return [list [expr {min($x0, $x1)}] [expr {min($y0, $y1)}] [expr {abs($x1 - $x0)}] [expr {abs($y1 - $y0)}]]
}
# The screen's picture in a shot, scaled to the movie's frame size.
proc shownFrame {shot out} {
    lassign [screenBox] x y w h
    lassign [glOrigin] ox oy
    set x [expr {int($x) + 2}]
    set y [expr {int($y) + 2}]
    exec convert $shot -crop [expr {int($w) - 4}]x[expr {int($h) - 4}]+[expr {$ox + $x}]+[expr {$oy + $y}] +repage \
        -resize 348x236! $out
}
# Root mean square difference (0..1) of two pictures of the same size.
proc difference {a b} {
    catch {exec compare -metric RMSE $a $b null:} said
    regexp {\(([0-9.e+-]+)\)} $said -> d
    return $d
}
# Points of the frame (352 x 240) inside the bars that stand still in
# every frame of ffmpeg's test source: cyan, magenta, blue, yellow, green.
set barPoints {{66 60} {110 60} {154 60} {198 60} {242 60}}
# The largest difference of a colour sample between the screen in a shot
# and ffmpeg's own decode of the first frame, at the bar points.  SMPEG
# keeps video range: its colours lie within about 0.1 of ffmpeg's.
proc barDifference {shot} {
    lassign [screenBox] x y w h
    set worst 0
    foreach p $::barPoints {
        lassign $p fx fy
        set shown [regionMean $shot [expr {int($x + $fx * $w / 352.0) - 2}] [expr {int($y + $fy * $h / 240.0) - 2}] 5 5]
        set want [exec convert $::frames/001.png -crop 5x5+[expr {$fx - 2}]+[expr {$fy - 2}] +repage \
            -format {%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]} info:]
        foreach a $shown b $want { set worst [expr {max($worst, abs($a - $b))}] }
    }
    return $worst
}
kv tellObject good_screen loop 1
kv tellObject good_screen play
pause 600
snap $shots/playing1.png
shownFrame $shots/playing1.png $shots/shown1.png
pause 500
snap $shots/playing2.png
shownFrame $shots/playing2.png $shots/shown2.png
set change [difference $shots/shown1.png $shots/shown2.png]
check "the picture changes while the movie plays" [expr {$change > 0.01}] $change
kv tellObject good_screen pause
pause 300
snap $shots/paused.png
shownFrame $shots/paused.png $shots/shownpaused.png
set bars [barDifference $shots/paused.png]
check "the paused picture shows the bars ffmpeg decodes" [expr {$bars < 0.15}] $bars
# The decoder, killed from outside while the movie plays: its last frame
# stays, the status line says so, and the viewer goes on drawing.
kv tellObject good_screen play
pause 500
# The newest of the viewer's decoders is the good movie's.
set decoder [exec pgrep -n -P [pid] -x kv-movie]
exec kill -SEGV $decoder
pause 800
snap $shots/killed1.png
shownFrame $shots/killed1.png $shots/shownkilled1.png
puts "status after kill: [status]"
check "the status line says the decoder stopped" [saysKilled [status]] [status]
set bars [barDifference $shots/killed1.png]
check "the last frame stays" [expr {$bars < 0.15}] $bars
pause 500
snap $shots/killed2.png
shownFrame $shots/killed2.png $shots/shownkilled2.png
set still [difference $shots/shownkilled1.png $shots/shownkilled2.png]
check "the last frame no longer changes" [expr {$still < 0.01}] $still
# Play again: said again, the viewer still answers and draws (the view
# moved away from the screen, on a new background).
kv tellObject good_screen play
check "playing again says why it cannot" [saysKilled [status]] [status]
.glwindow bgcolor #204080
kv posable set Window.main xyzphs 0 -700 0 0 0 1
afterRefined 300 {
    snap $shots/after.png
    set colour [regionMean $shots/after.png 10 10 20 20]
    check "draws after the decoder stopped" [expr {abs([lindex $colour 2] - 0.5) < 0.05}] $colour
    puts DONE
    exit 0
}
TCL
expect_checks 7
expect_line DONE
expect_line "answered loadobject audio-info"
expect_line "answered loadobject video-thread"
expect_line "answered play audio-info"
expect_line "answered play video-thread"
expect_err_line "$data/video-thread.mpg: the movie decoder stopped on this file ("
kv_grep_check yes "expected on the error stream" "$KV_ERR" E \
  "good\.m1v: the movie decoder stopped on this file \((SIGSEGV|a sanitizer report)\)"
expect_no_out "bgerror"
cp "$shots/paused.png" "${KV_BUILD:-$KV_TMP}/movie_decoder.png" 2>/dev/null || true
finish
