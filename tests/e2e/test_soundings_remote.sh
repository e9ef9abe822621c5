#!/usr/bin/env bash
# Soundings from a client process: a client reads the scene's published
# reference, creates a sounding stream and a swath stream and sends them a
# batch and a run of swaths; the new objects appear in the scene with their
# soundings counted.  Needs the viewer to publish the scene's reference in the
# file named by sceneIorFilename; a viewer that does not is reported as a skip.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"

SCENE_IOR="$KV_TMP/scene.ior"
start_viewer "set sceneIorFilename [list $SCENE_IOR]" || { finish; exit 1; }
for _ in $(seq 50); do
  [ -s "$SCENE_IOR" ] && break
  sleep 0.1
done
if [ ! -s "$SCENE_IOR" ]; then
  stop_viewer
  echo "SKIP: the viewer publishes no scene reference (sceneIorFilename)"
  finish
  exit 77
fi

# The client, built against the viewer's own stubs.
client="$KV_TMP/sounding_client"
check "the sounding client builds" g++ -std=c++17 -w -I"$KV_BUILD/idl" "$(dirname "$0")/sounding_client.cpp" \
  "$KV_BUILD/idl/TERN_LABSK.cc" $(pkg-config --cflags --libs omniORB4) -o "$client"

# explain_all: every object's Explain lines, collected through the command link.
explain_all() {
  send "$IOR" 'set ::remoteInfo {}
    proc appendObjectInfo {t} {append ::remoteInfo $t}
    foreach e [.side.objects get 0 end] {kv explainobject [lindex $e 0]}
    set ::remoteInfo'
}

timeout 60 "$client" "$SCENE_IOR" points 400 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "the client sent its batch: $(cat "$KV_TMP/client.err")" grep -qxF "sent 400 points" "$KV_TMP/client.out"
explain_all
check "the remote stream is in the scene" grep -qxF "Type:	XYZStream" <<<"$SEND_OUT"
check "its batch was counted" grep -qxF "Sounding count: 400" <<<"$SEND_OUT"
check "it stands at the client's GeoRef" grep -qxF "GeoRef:	600000.000000, 4300000.000000, 0.000000" <<<"$SEND_OUT"

timeout 60 "$client" "$SCENE_IOR" swaths 101 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "the client sent its swaths: $(cat "$KV_TMP/client.err")" grep -qxF "sent 101 swaths" "$KV_TMP/client.out"
explain_all
check "the remote swath stream is in the scene" grep -qxF "Type:	SwathStream" <<<"$SEND_OUT"
check "its swaths were counted" grep -qxF "Swath count: 101" <<<"$SEND_OUT"
check "their soundings were counted" grep -qxF "Sounding count: 1111" <<<"$SEND_OUT"

# A survey replayed as fast as the client can send: the calls do not wait
# for the viewer's frames, and every swath still reaches its stream.
timeout 120 "$client" "$SCENE_IOR" survey 3000 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "the client sent its survey: $(cat "$KV_TMP/client.err")" \
  grep -q "^sent 3000 swaths of 400 soundings" "$KV_TMP/client.out"
survey_done=no
for _ in $(seq 100); do
  explain_all
  grep -qxF "Swath count: 3000" <<<"$SEND_OUT" && { survey_done=yes; break; }
  sleep 0.1
done
check "all 3000 survey swaths reached the stream" test "$survey_done" = yes
check "their soundings were counted" grep -qxF "Sounding count: 1200000" <<<"$SEND_OUT"

# The viewer is still answering and ends cleanly.
send "$IOR" 'expr {1+1}'
expect_send 0 2
stop_viewer
expect_rc 0
finish
