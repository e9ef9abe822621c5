#!/usr/bin/env bash
# Large remote batches: one SendPoints of a million soundings (12 MB) reaches
# the scene under the default message limit, and a viewer configured with a
# smaller corbaMaxMessageSize refuses larger batches and goes on answering.
# A batch over half the limit is refused by the stream's servant with
# IMP_LIMIT and a message; a request over the whole limit omniORB's server
# drops with the connection, so the client hears COMM_FAILURE
# (MarshalArguments) or MARSHAL.  Never a partial batch.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"
SCENE_IOR="$KV_TMP/scene.ior"
client="$KV_TMP/sounding_client"
check "the sounding client builds" g++ -std=c++17 -w -I"$KV_BUILD/idl" "$(dirname "$0")/sounding_client.cpp" \
  "$KV_BUILD/idl/TERN_LABSK.cc" $(pkg-config --cflags --libs omniORB4) -o "$client"

wait_scene() {
  for _ in $(seq 100); do
    [ -s "$SCENE_IOR" ] && return 0
    sleep 0.1
  done
  return 1
}

# 1. The default limit takes a million soundings in one call.
rm -f "$SCENE_IOR"
start_viewer "set sceneIorFilename [list $SCENE_IOR]" || { finish; exit 1; }
check "the scene's reference is published" wait_scene
timeout 100 "$client" "$SCENE_IOR" points 1000000 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "a million soundings went in one batch: $(cat "$KV_TMP/client.err")" grep -qxF "sent 1000000 points" "$KV_TMP/client.out"
send "$IOR" 'set ::remoteInfo {}
  proc appendObjectInfo {t} {append ::remoteInfo $t}
  foreach e [.side.objects get 0 end] {kv explainobject [lindex $e 0]}
  set ::remoteInfo'
check "all of them were counted" grep -qxF "Sounding count: 1000000" <<<"$SEND_OUT"
stop_viewer
expect_rc 0

# 2. Configured to 4 MiB, the same batch is refused as too large, and a
# word that is no size is named and replaced by the default.
rm -f "$SCENE_IOR"
start_viewer "set sceneIorFilename [list $SCENE_IOR]" "set corbaMaxMessageSize 4194304" || { finish; exit 1; }
check "the scene's reference is published" wait_scene
timeout 100 "$client" "$SCENE_IOR" points 1000000 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "the batch is refused: $(cat "$KV_TMP/client.err")" grep -Eq "^sounding_client: CORBA (COMM_FAILURE COMM_FAILURE_MarshalArguments|MARSHAL MARSHAL_MessageSizeExceedLimit)" "$KV_TMP/client.err"
send "$IOR" 'llength [.side.objects get 0 end]'
expect_send 0 1  # the stream was made, its batch never arrived
timeout 100 "$client" "$SCENE_IOR" points 300000 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "a batch over half the limit is refused clearly: $(cat "$KV_TMP/client.err")" \
  grep -q "^sounding_client: CORBA IMP_LIMIT" "$KV_TMP/client.err"
timeout 100 "$client" "$SCENE_IOR" points 150000 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "a batch within the limit goes: $(cat "$KV_TMP/client.err")" grep -qxF "sent 150000 points" "$KV_TMP/client.out"
send "$IOR" 'expr {6*7}'
expect_send 0 42
stop_viewer
expect_rc 0
expect_err_line "XYZStream SendPoints: a batch of 300000 soundings (3600000 bytes) is more than the 2097152 bytes a batch may hold (half of corbaMaxMessageSize); the batch is refused"

start_viewer "set corbaMaxMessageSize 12MB" || { finish; exit 1; }
send "$IOR" 'expr {1+1}'
expect_send 0 2
stop_viewer
expect_err_line 'Ignoring corbaMaxMessageSize "12MB": not a whole number of bytes from 2097152 to 1073741824; using 134217728'
finish
