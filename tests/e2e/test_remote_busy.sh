#!/usr/bin/env bash
# Clients that call as fast as they can (four connections asking for the
# scene origin in a tight loop, and a fifth streaming swaths) leave the user
# interface its turn: while they run, the viewer answers piped Tcl and the
# command link, handles pointer motion over its window, runs its idle
# work, and takes every swath.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"
SCENE_IOR="$KV_TMP/scene.ior"
client="$KV_TMP/flood_client"
check "the flood client builds" g++ -std=c++17 -w -I"$KV_BUILD/idl" "$(dirname "$0")/flood_client.cpp" \
  "$KV_BUILD/idl/TERN_LABSK.cc" $(pkg-config --cflags --libs omniORB4) -lpthread -o "$client"

rm -f "$SCENE_IOR"
start_viewer "set sceneIorFilename [list $SCENE_IOR]" || { finish; exit 1; }
for _ in $(seq 100); do [ -s "$SCENE_IOR" ] && break; sleep 0.1; done
send "$IOR" 'set ::motions 0; bind all <Motion> {incr ::motions}; update; winfo rootx .glwindow'
gl_x=$SEND_OUT
send "$IOR" 'winfo rooty .glwindow'
gl_y=$SEND_OUT

STOP="$KV_TMP/stop"
timeout 200 "$client" "$SCENE_IOR" hammer 4 "$STOP" >"$KV_TMP/hammer.out" 2>"$KV_TMP/hammer.err" &
hammer_pid=$!
timeout 200 "$client" "$SCENE_IOR" swathflood 2000 "$STOP" >"$KV_TMP/swaths.out" 2>"$KV_TMP/swaths.err" &
swaths_pid=$!
# Wait until both are calling.
for _ in $(seq 100); do
  grep -q "^Creating SwathBuffer" "$KV_TMP/err" && break
  sleep 0.1
done

# Idle work scheduled from the pipe runs, and the pipe's own command too.
# Under the sanitizers on a loaded machine one turn of the flood can take
# many seconds, so the wait is long; the clients call all the while.
printf 'after idle {set f [open %s w]; puts $f idle; close $f}\n' "$KV_TMP/idle" >&3
for _ in $(seq 600); do [ -s "$KV_TMP/idle" ] && break; sleep 0.1; done
check "idle work runs while clients call" grep -qxF idle "$KV_TMP/idle"
# Pointer motion over the windows (the main one, and the sub-window that
# follows the swath stream) reaches the binding.
for i in $(seq 10); do
  xdotool mousemove $((gl_x + 100 + 10 * i)) $((gl_y + 100 + 5 * i))
  sleep 0.05
done
for _ in $(seq 100); do
  send "$IOR" 'set ::motions'
  [ "${SEND_OUT:-0}" -gt 0 ] 2>/dev/null && break
  sleep 0.1
done
check "pointer motion is handled while clients call (motions: $SEND_OUT)" test "${SEND_OUT:-0}" -gt 0
send "$IOR" 'expr {6*7}'
expect_send 0 42
check "the hammering client is still calling" kill -0 "$hammer_pid"
check "the swath client is still sending" kill -0 "$swaths_pid"

touch "$STOP"
wait "$hammer_pid"
hammer_rc=$?
wait "$swaths_pid"
swaths_rc=$?
check "the hammering client ran without failures: $(cat "$KV_TMP/hammer.out" "$KV_TMP/hammer.err")" \
  test "$hammer_rc" = 0 -a "$(wc -l <"$KV_TMP/hammer.out")" = 1
check "the swath client ran: $(cat "$KV_TMP/swaths.err")" test "$swaths_rc" = 0
sent=$(awk '/^swaths/ {print $2}' "$KV_TMP/swaths.out")
# Every swath sent is taken, in the end.
for _ in $(seq 100); do
  send "$IOR" 'set ::remoteInfo {}
    proc appendObjectInfo {t} {append ::remoteInfo $t}
    foreach e [.side.objects get 0 end] {kv explainobject [lindex $e 0]}
    set ::remoteInfo'
  grep -qxF "Swath count: $sent" <<<"$SEND_OUT" && break
  sleep 0.1
done
check "all $sent swaths were taken" grep -qxF "Swath count: $sent" <<<"$SEND_OUT"
stop_viewer
expect_rc 0
finish
