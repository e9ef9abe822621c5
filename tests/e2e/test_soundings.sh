#!/usr/bin/env bash
# Sounding objects in the running viewer: a stream description whose data
# file fills the shared quadtree over frames (seen through the "Sounding
# count" lines of Explain), the gridded surface on screen, and the swath,
# Reson and latitude/longitude files loading beside it.
. "$(dirname "$0")/lib.sh"

data="$KV_TMP/data"
mkdir -p "$data"
# 1200 soundings on a 2 m grid, depths positive down around 30 m.
awk 'BEGIN { for (j = 0; j < 30; j++) for (i = 0; i < 40; i++)
       printf "%.2f %.2f %.3f\n", 500000 + 2 * i, 4200000 + 2 * j, 30 + 5 * sin(i / 6.0) * cos(j / 5.0) }' \
  >"$data/feed.xyz"
printf 'Sounding stream\nBEGIN SOUNDING_STREAM\nFNAME feed.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER sa\nPOSITIVE_DEPTH 1\n' \
  >"$data/stream.sss"
cat >"$data/ship.txt" <<'EOF'
Pos: (easting northing) 500040 4200030
Attitude: (roll pitch heading heave) 0 0 90 0
Soundings: 3
500030 4200030 -31
500040 4200030 -32
500050 4200030 -33
Pos: (easting northing) 500042 4200030
Attitude: (roll pitch heading heave) 0 0 90 0
Soundings: 0
EOF
printf 'BEGIN SWATH_STREAM\nFNAME %s\nFTYPE ascii\nRESOLUTION 2\nHANDLER s\n' "$data/ship.txt" >"$data/ship.sws"
printf 'export\nSOL E: 500000 N: 4200000\n500001 4200001 -30 1\n500002 4200001 -31 2\nping\n500004 4200002 -32 3\n' \
  >"$data/sonar.pts"
printf '5.0 37.8 -30\n5.0001 37.8001 -31\n5.0002 37.8001 -32\n' >"$data/track.asc"

kv_use_conf "$KV_TMP/conf"
shots="${KV_BUILD:-$KV_TMP}/screenshots"
mkdir -p "$shots"

kv_tcl data="$data" shots="$shots" <<'TCL'
rename appendObjectInfo _appendObjectInfo
proc appendObjectInfo {t} {puts -nonewline "INFO:$t"}
rename addobj _addobj
proc addobj {e} {set ::ids([string map {. _} [lindex $e 2]]) [lindex $e 0]; _addobj $e}
pause 300
kv loadobject $data/stream.sss; kv tellObject stream_sss pause
pause 200
puts "PAUSED"
kv explainobject $::ids(stream_sss)
puts "LIST [kv tellObject stream_sss list]"
# From here every idle pass explains the stream right after its frame.
set ::watch 0
proc idleProc {} {
    if {[winfo exists .glwindow]} {
        .glwindow idleCallBack
        if {$::watch} { incr ::watch; kv explainobject $::ids(stream_sss) }
        after 1 idleProc
    }
}
set ::watch 1
kv tellObject stream_sss unpause
while {$::watch < 60} { pause 5 }
set ::watch 0
puts "FED"
kv posable set .Posable.Window.main xyzhprs 40 30 0 0 -45 0 10
pause 1500
exec xwd -root -silent | convert xwd:- $shots/sounding_surface.png
kv loadobject $data/ship.sws
kv loadobject $data/sonar.pts
kv loadobject $data/track.asc
pause 800
puts "FILES"
foreach n {ship_sws sonar_pts track_asc} { kv explainobject $::ids($n) }
puts "DONE"
exit 0
TCL
expect_rc 0
expect_no_out "bgerror"
# Paused at once after loading: the description is read, nothing fed yet.
paused=$(sed -n '/^PAUSED$/,/^LIST/p' <<<"$KV_OUT")
checks=$((checks + 1))
if ! grep -qxF "INFO:Sounding count: 0" <<<"$paused" || ! grep -qxF "INFO:--- Generic Info:---" <<<"$paused"; then
  echo "FAIL: the paused stream did not explain itself with 0 soundings"
  failures=$((failures + 1))
fi
expect_out "INFO:Type:	XYZStream"
expect_out "INFO:GeoRef:	500000.000000, 4200000.000000, -30.000000"
expect_out "LIST showquad hidequad pause unpause getat hide show info reload delete wireframe list"
# Unpaused, the feed takes 500 soundings a frame: explained after every
# frame, the counts rise by one frame's 500 at a time to 1200 (a file fed
# whole in one frame would show 1200 at once).
counts=$(sed -n '/^LIST/,/^FED$/p' <<<"$KV_OUT" | sed -n 's/^INFO:Sounding count: //p' | uniq | tr '\n' ' ')
checks=$((checks + 1))
if ! [[ "$counts" =~ ^(0\ )?500\ 1000\ 1200\ $ ]]; then
  echo "FAIL: sounding counts over frames were [$counts], expected 500, 1000 and 1200 in successive frames"
  failures=$((failures + 1))
fi
# The surface is on screen: the middle of the view is lit, not black.
checks=$((checks + 1))
mean=$(convert "$shots/sounding_surface.png" -crop 300x200+300+250 -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
if ! awk -v m="${mean:-0}" 'BEGIN { exit !(m > 0.3) }'; then
  echo "FAIL: the gridded surface is not on screen (mean brightness ${mean:-none}); see $shots/sounding_surface.png"
  failures=$((failures + 1))
fi
# The swath file fed one swath a frame; the other sounding files loaded.
files=$(sed -n '/^FILES$/,/^DONE$/p' <<<"$KV_OUT")
for line in "INFO:Sounding count: 3" "INFO:Swath count: 2" "INFO:Type:	SwathStream" "INFO:Type:	Reson" \
  "INFO:Type:	xyz_LatLong"; do
  checks=$((checks + 1))
  if ! grep -qxF "$line" <<<"$files"; then
    echo "FAIL: expected the line [$line] after loading the sounding files"
    failures=$((failures + 1))
  fi
done
finish
