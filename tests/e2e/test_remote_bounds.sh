#!/usr/bin/env bash
# What one remote client may make is bounded: objects, objects that open a
# following window, and streams.  A request past a bound is refused with
# NO_RESOURCES before anything is shown, the status line says which bound and
# the variable that raises it, and the viewer goes on answering and drawing
# with its memory bounded.  Raising the variable lets more through; deleting
# an object frees its slots.  Names longer than any the viewer knows are
# refused, and clients calling as fast as they can leave the user interface
# its turn.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"
SCENE_IOR="$KV_TMP/scene.ior"
client="$KV_TMP/flood_client"
check "the flood client builds" g++ -std=c++17 -w -I"$KV_BUILD/idl" "$(dirname "$0")/flood_client.cpp" \
  "$KV_BUILD/idl/TERN_LABSK.cc" $(pkg-config --cflags --libs omniORB4) -lpthread -o "$client"

# flood ARGS...: one client run; its answers in FLOOD_OUT.
flood() {
  timeout 200 "$client" "$SCENE_IOR" "$@" >"$KV_TMP/flood.out" 2>"$KV_TMP/flood.err"
  FLOOD_RC=$?
  FLOOD_OUT=$(cat "$KV_TMP/flood.out")
}
# expect_flood WHAT LINE...: the last client run ended well and answered
# exactly these lines.
expect_flood() {
  local what=$1
  shift
  checks=$((checks + 1))
  local want
  want=$(printf '%s\n' "$@")
  if [ "$FLOOD_RC" != 0 ] || [ "$FLOOD_OUT" != "$want" ]; then
    echo "FAIL: $what: client rc $FLOOD_RC answered [$FLOOD_OUT] err [$(cat "$KV_TMP/flood.err")], expected [$want]"
    failures=$((failures + 1))
  fi
}
# status_is TEXT: the status line reads TEXT.
status_is() {
  send "$IOR" '.status cget -text'
  checks=$((checks + 1))
  if [ "$SEND_OUT" != "$1" ]; then
    echo "FAIL: the status line reads [$SEND_OUT], expected [$1]"
    failures=$((failures + 1))
  fi
}
# objects_are N: the Objects list holds N rows.
objects_are() {
  send "$IOR" 'update; .side.objects size'
  expect_send 0 "$1"
}
# toplevels: the number of top-level windows the viewer has open.
toplevels() {
  send "$IOR" 'update; set n 0; foreach w [winfo children .] {if {[winfo class $w] eq "Toplevel" && [winfo ismapped $w]} {incr n}}; set n'
  echo "$SEND_OUT"
}
# rss_mb: the viewer's resident memory in MiB.
rss_mb() {
  awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$(pgrep -P "$VIEWER_PID" -x korvel3d || echo "$VIEWER_PID")/status"
}

rm -f "$SCENE_IOR"
start_viewer "set sceneIorFilename [list $SCENE_IOR]" || { finish; exit 1; }
for _ in $(seq 100); do [ -s "$SCENE_IOR" ] && break; sleep 0.1; done
windows_before=$(toplevels)
rss_before=$(rss_mb)

# 1. Two hundred vehicles, each asking for a following window: four are
# made, the rest refused, and the user is told which bound was met.
flood create posable Hugin 200
expect_flood "two hundred vehicles" "reference 4" "NO_RESOURCES 196"
status_is "A remote client may make at most 4 objects with a following window: Hugin refused (set corbaMaxWindows to allow more)"
objects_are 4
check "four following windows opened ($windows_before before, $(toplevels) now)" test "$(toplevels)" = $((windows_before + 4))
rss_after=$(rss_mb)
check "the viewer's memory stayed bounded (${rss_before} MiB before, ${rss_after} MiB after)" \
  test "$rss_after" -lt $((rss_before + 400))
check "the refusal is on the error stream too" grep -qxF "A remote client may make at most 4 objects with a following window: Hugin refused (set corbaMaxWindows to allow more)" "$KV_TMP/err"
# Still answering the pipe and the command link.
printf 'set f [open %s w]; puts $f piped; close $f\n' "$KV_TMP/piped" >&3
for _ in $(seq 100); do [ -s "$KV_TMP/piped" ] && break; sleep 0.1; done
check "the viewer still answers piped Tcl" grep -qxF piped "$KV_TMP/piped"

# 2. The variable raises the bound at once; deleting two vehicles frees
# their slots.
send "$IOR" 'set corbaMaxWindows 6'
flood create posable Hugin 5
expect_flood "two more under a raised bound" "reference 2" "NO_RESOURCES 3"
objects_are 6
send "$IOR" 'kv deleteobject [lindex [.side.objects get 0] 0]; kv deleteobject [lindex [.side.objects get 1] 0]'
# The scene removes deleted objects on a later frame tick.
for _ in $(seq 100); do
  send "$IOR" 'update; .side.objects size'
  [ "$SEND_OUT" = 4 ] && break
  sleep 0.1
done
expect_send 0 4
flood create posable Hugin 3
expect_flood "the freed slots are taken again" "reference 2" "NO_RESOURCES 1"

# 3. Streams have their own bound, and a word that is no bound is named
# and the default used.
send "$IOR" 'set corbaMaxStreams 3'
flood create xyzstream XYZStream 5
expect_flood "three streams under a bound of three" "reference 3" "NO_RESOURCES 2"
status_is "A remote client may make at most 3 streams: XYZStream refused (set corbaMaxStreams to allow more)"
send "$IOR" 'set corbaMaxStreams many'
flood create posable XYZStream 6
expect_flood "streams made as posables count as streams" "reference 5" "NO_RESOURCES 1"
stop_viewer
expect_rc 0
expect_err_line 'Ignoring corbaMaxStreams "many": not a whole number from 0 to 100000; using 8'

# 4. The object bound, from the configuration, counts every kind.
rm -f "$SCENE_IOR"
start_viewer "set sceneIorFilename [list $SCENE_IOR]" "set corbaMaxObjects 10" || { finish; exit 1; }
for _ in $(seq 100); do [ -s "$SCENE_IOR" ] && break; sleep 0.1; done
flood create gutm Gutm 3
expect_flood "three terrain grids" "reference 3"
flood create posable SampleObject 20
expect_flood "seven more objects" "reference 7" "NO_RESOURCES 13"
status_is "A remote client may make at most 10 objects: SampleObject refused (set corbaMaxObjects to allow more)"
objects_are 10
# Nothing refused is left behind: no row, no window, no follow request.
flood create posable Hugin 2
expect_flood "a vehicle past the object bound" "NO_RESOURCES 2"
objects_are 10

# 5. A class or handler name longer than any the viewer knows is refused
# whole (never copied into the scene or printed); one of 256 bytes is only
# unknown.
send "$IOR" 'set corbaMaxObjects 20'
flood longname 100000 0
expect_flood "names of 100000 bytes" "class name: BAD_PARAM" "handler name: BAD_PARAM" "short handler name: answered"
check "the long names were reported, not printed" \
  grep -qxF "Scene3D::CreatePosable: a name of 100000 bytes is longer than the 256 a name may hold; the call is refused" "$KV_TMP/err"
check "the long handler name was reported" \
  grep -qxF "XYZStream Initialize: a name of 100000 bytes is longer than the 256 a name may hold; the call is refused" "$KV_TMP/err"
check "no long name reached the error stream" test "$(wc -L <"$KV_TMP/err")" -lt 1000
flood longname 256 0
expect_flood "names of 256 bytes" "class name: answered" "handler name: answered" "short handler name: answered"
send "$IOR" 'update; expr 1'
expect_send 0 1
stop_viewer
expect_rc 0
finish
