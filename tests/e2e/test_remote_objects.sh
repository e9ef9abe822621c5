#!/usr/bin/env bash
# The scene's remote interface seen from a client process: the published
# scene reference, remote creation, the scene origin, every pose operation,
# the terrain fill, and requests that the viewer must refuse while it goes
# on answering.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"

SCENE_IOR="$KV_TMP/scene.ior"
start_viewer "set sceneIorFilename [list $SCENE_IOR]" || { finish; exit 1; }
for _ in $(seq 50); do
  [ -s "$SCENE_IOR" ] && break
  sleep 0.1
done
scene_text=$(cat "$SCENE_IOR" 2>/dev/null)
check "the scene's reference is published" test "${scene_text:0:4}" = "IOR:"
check "the scene's IOR file has no line end" test "$(tail -c 1 "$SCENE_IOR" | od -An -c | tr -d ' ')" != '\n'
check "the scene's IOR file mode is 600" test "$(stat -c %a "$SCENE_IOR")" = 600
check "the scene's reference is a scene" grep -qF 'IDL:TERN_LAB/Scene3DBase:1.0' <(catior "$scene_text")
check "the scene listens on loopback" grep -q 'IIOP 1.2 127.0.0.1 ' <(catior "$scene_text")

client="$KV_TMP/sounding_client"
check "the client builds" g++ -std=c++17 -w -I"$KV_BUILD/idl" "$(dirname "$0")/sounding_client.cpp" \
  "$KV_BUILD/idl/TERN_LABSK.cc" $(pkg-config --cflags --libs omniORB4) -o "$client"

# Remote creation, the origin, the pose operations and the terrain fill, in
# the order the client makes them; each line is one answer.
timeout 60 "$client" "$SCENE_IOR" objects 0 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
client_rc=$?
check "the client ran: $(cat "$KV_TMP/client.err")" test "$client_rc" = 0
cat >"$KV_TMP/expected" <<'EOF'
CreatePosable NoSuchClass: nil
CreateGutm SampleObject: nil
CreateXYZStream Gutm: nil
CreatePosable at no place: nil
origin 500000.000000 4000000.000000 10.000000
set 5.000000 6.000000 7.000000
offset 6.000000 7.000000 8.000000
scale 3.000000
unset scale 1.000000
focus 1.000000 2.000000 3.000000
context 4.000000 5.000000 6.000000
continuous 1 0
home 5.000000 6.000000 7.000000
terrain filled
short terrain: MARSHAL
wide row: BAD_PARAM
empty terrain: BAD_PARAM
flat terrain: BAD_PARAM
EOF
check "the client heard: $(diff "$KV_TMP/expected" "$KV_TMP/client.out")" \
  cmp -s "$KV_TMP/expected" "$KV_TMP/client.out"

# The viewer's side: three objects, the origin from the first, and the
# terrain grid the client sent (the grid made by CreatePosable stays empty).
send "$IOR" 'update; .side.objects size'
expect_send 0 3
send "$IOR" 'kv getOrigin X'
expect_send 0 500000.000000
send "$IOR" 'kv getOrigin Z'
expect_send 0 10.000000
send "$IOR" 'set ::remoteInfo {}
  proc appendObjectInfo {t} {append ::remoteInfo $t}
  foreach e [.side.objects get 0 end] {kv explainobject [lindex $e 0]}
  set ::remoteInfo'
check "the sample object is in the scene" grep -qxF "Type:	SampleObject" <<<"$SEND_OUT"
check "the terrain grid is in the scene" grep -qxF "Type:	Gutm" <<<"$SEND_OUT"
check "the grid took the client's cells" grep -qxF "Row x Col:  3 x 4" <<<"$SEND_OUT"
check "the grid took the client's cell size" grep -qxF "Resolution: 10.00 m" <<<"$SEND_OUT"
check "the viewer reported the fill" grep -qxF "Gutm::CreateGutm - maxx: 4 maxy: 3" "$KV_TMP/err"
check "the viewer said what it created" grep -qxF "Returning POS pointer" "$KV_TMP/err"
check "the viewer printed the origin" grep -qxF "Origin: 500000.000000 , 4000000.000000 , 10.000000" "$KV_TMP/err"

# Requests to refuse: a sequence longer than its message and an operation
# the interface lacks are the ORB's to answer; the good batch after them
# arrives.
timeout 60 "$client" "$SCENE_IOR" badwire 0 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
client_rc=$?
check "the bad-request client ran: $(cat "$KV_TMP/client.err")" test "$client_rc" = 0
printf '%s\n' "short sequence: MARSHAL" "wrong operation: BAD_OPERATION" "good batch: answered" >"$KV_TMP/expected"
check "the bad requests were refused: $(diff "$KV_TMP/expected" "$KV_TMP/client.out")" \
  cmp -s "$KV_TMP/expected" "$KV_TMP/client.out"
send "$IOR" 'set ::remoteInfo {}
  foreach e [.side.objects get 0 end] {kv explainobject [lindex $e 0]}
  set ::remoteInfo'
check "only the good batch was counted" grep -qxF "Sounding count: 1" <<<"$SEND_OUT"

# Drawn with all of it, the viewer is still answering and ends cleanly.
send "$IOR" 'update; expr {1+1}'
expect_send 0 2
stop_viewer
expect_rc 0

# A scene reference that cannot be written is reported; the command link
# still answers.
start_viewer "set sceneIorFilename [list $KV_TMP/no/such/dir/scene.ior]" || { finish; exit 1; }
send "$IOR" 'expr {2*3}'
expect_send 0 6
stop_viewer
expect_rc 0
check "an unwritable scene IOR file is reported" \
  grep -qxF "Error opening scene IOR file $KV_TMP/no/such/dir/scene.ior." <<<"$KV_ERR"
finish
