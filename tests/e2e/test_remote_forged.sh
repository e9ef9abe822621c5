#!/usr/bin/env bash
# Forged references: the command link and the published scene are activated
# with 128-bit random ids under a POA of user-assigned ids, so a reference
# whose key differs from the published one in one byte, or one spliced from
# the process id and start time in omniORB's own transient form, finds no
# object (OBJECT_NOT_EXIST) and runs nothing; the real references work.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"
forge="$(dirname "$0")/forge_ior.py"
SCENE_IOR="$KV_TMP/scene.ior"

start_viewer "set sceneIorFilename [list $SCENE_IOR]" || { finish; exit 1; }
for _ in $(seq 100); do [ -s "$SCENE_IOR" ] && break; sleep 0.1; done

for f in "$IOR" "$SCENE_IOR"; do
  check "$(basename "$f") is keyed under the random-id POA" grep -qF '"\xffKvRandomIds\xfe' <(catior "$(cat "$f")")
done

send "$IOR" 'expr {6*7}'
expect_send 0 42
forged=$(/usr/bin/python3 "$forge" flip "$IOR")
check "the forged reference is a reference" test "${forged:0:4}" = "IOR:"
send -t 10 "$forged" 'set ::forged ran; expr {6*7}'
expect_send_err 2 "OBJECT_NOT_EXIST"

# omniORB's root-POA key for the viewer's process, its start time give or
# take two seconds: nothing answers there any more.
viewer=$(pgrep -P "$VIEWER_PID" | head -n1)
started=$(date -d "$(ps -o lstart= -p "$viewer")" +%s)
for t in $(seq $((started - 2)) $((started + 2))); do
  send -t 10 "$(/usr/bin/python3 "$forge" root "$IOR" "$viewer" "$t")" 'set ::forged ran'
  expect_send_err 2 "OBJECT_NOT_EXIST"
done

# The scene's reference, forged alike, is refused too.
client="$KV_TMP/sounding_client"
check "the sounding client builds" g++ -std=c++17 -w -I"$KV_BUILD/idl" "$(dirname "$0")/sounding_client.cpp" \
  "$KV_BUILD/idl/TERN_LABSK.cc" $(pkg-config --cflags --libs omniORB4) -o "$client"
/usr/bin/python3 "$forge" flip "$SCENE_IOR" >"$KV_TMP/forged_scene.ior"
timeout 60 "$client" "$KV_TMP/forged_scene.ior" points 10 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "the forged scene reference is refused: $(cat "$KV_TMP/client.err")" grep -q "OBJECT_NOT_EXIST" "$KV_TMP/client.err"
timeout 60 "$client" "$SCENE_IOR" points 10 >"$KV_TMP/client.out" 2>"$KV_TMP/client.err"
check "the real scene reference works: $(cat "$KV_TMP/client.err")" grep -qxF "sent 10 points" "$KV_TMP/client.out"

send "$IOR" 'info exists ::forged'
expect_send 0 0
stop_viewer
expect_rc 0
finish
