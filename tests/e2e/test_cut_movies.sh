#!/usr/bin/env bash
# Movies cut short, on texture screens in the running viewer: MPEG-1 system
# streams (with and without sound) and a video stream that ffmpeg made, cut
# at many lengths and all named .mpg, from the 4 bytes of a lone sequence
# header code to several pictures.  Each is either refused with a message
# that names its file, or shown and played to where its data ends; the
# viewer answers after every one (under the sanitizers too, where the
# decoder must never be handed what makes it copy overlapping memory).
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
ffmpeg -loglevel error -f lavfi -i smptebars=size=176x144:rate=25 -f lavfi -i sine=frequency=440 -t 2 \
  -c:v mpeg1video -c:a mp2 -f mpeg "$data/sound.whole"
ffmpeg -loglevel error -f lavfi -i smptebars=size=176x144:rate=25 -t 2 -c:v mpeg1video -f mpeg "$data/system.whole"
ffmpeg -loglevel error -f lavfi -i smptebars=size=176x144:rate=25 -t 2 -c:v mpeg1video -f mpeg1video "$data/video.whole"
lengths="4 12 20 30 48 100 143 144 145 160 200 300 500 870 1000 2048 4096 8192 12000"
names=()
for kind in sound system video; do
  for n in $lengths; do
    name=${kind}_$n
    head -c "$n" "$data/$kind.whole" >"$data/$name.mpg"
    printf 'BEGIN SCREEN 1.0\nPOSITION 0 0 0\nSCREEN_NORMAL 0 -1 0\nSCREEN_UP 0 0 1\nPIXEL_SIZE 1\nLOCAL_ORIGIN 0 0 0\n%s.mpg\n' \
      "$name" >"$data/$name.screen"
    names+=("$name")
  done
done

kv_tcl_file data="$data" names="${names[*]}" <<'TCL'
# Loads each screen, plays it (when it loaded) and goes on after a few
# frames, saying it was answered.
proc next {} {
    if {![llength $::names]} {
        puts DONE
        exit 0
    }
    set ::names [lassign $::names name]
    kv loadobject [file join $::data $name.screen]
    catch {kv tellObject ${name}_screen loop 0}
    catch {kv tellObject ${name}_screen play}
    after 150 [list answered $name]
}
proc answered {name} {
    update
    puts "answered $name"
    next
}
after 300 next
TCL
expect_line DONE
expect_no_out "bgerror"
# Each cut movie: refused with a message naming it, or shown at its size.
shown=$(grep -A2 'texture filename' <<<"$KV_ERR" | grep -c 'Creating 176 X 144')
for name in "${names[@]}"; do
  expect_line "answered $name"
  file="$data/$name.mpg"
  refused=no
  grep -qF -e "$file is cut short or damaged" -e "$file: no picture of this movie could be decoded" <<<"$KV_ERR" && refused=yes
  checks=$((checks + 1))
  if [ "$refused" = no ] && ! grep -A2 -F "texture filename: $file" <<<"$KV_ERR" | grep -q 'Creating 176 X 144'; then
    echo "FAIL: $name neither refused with its name nor shown"
    failures=$((failures + 1))
  fi
done
# The lone sequence header code and the headers without a picture.
expect_err_line "$data/video_4.mpg is cut short or damaged: it has no complete sequence header"
expect_err_line "$data/system_12.mpg is cut short or damaged: it holds no complete picture"
expect_err_line "$data/sound_30.mpg is cut short or damaged: it holds no complete picture"
# The longest cuts hold whole pictures: they are shown.
[ "$shown" -ge 3 ] || { echo "FAIL: only $shown cut movies shown"; failures=$((failures + 1)); }
finish
