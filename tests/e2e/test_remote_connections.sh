#!/usr/bin/env bash
# Many connections that open and say nothing (a port scan, a client that
# hangs after connecting) cost the viewer a bounded number of threads, the
# status line says that the bound was reached, and the command link still
# answers while they stay open and after they close.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"

start_viewer || { finish; exit 1; }
# Every line the status line shows is kept, so a later one cannot hide it.
send "$IOR" 'set ::said {}; rename statusMessage kept_statusMessage
  proc statusMessage {text} {lappend ::said $text; kept_statusMessage $text}'
viewer=$(pgrep -P "$VIEWER_PID" korvel3d)
send "$IOR" 'expr {6*7}'
expect_send 0 42
port=$(viewer_port 2>/dev/null)
check "the link's port is read from its reference (catior: $port)" test -n "$port"
before=$(ls "/proc/$viewer/task" | wc -l)

# 3,000 connections held open by one small process, which ends when the
# stop file appears.
STOP="$KV_TMP/stop"
/usr/bin/python3 - "$port" "$STOP" 3000 >"$KV_TMP/opened" 2>&1 <<'PY' &
import os, resource, socket, sys, time
port, stop, n = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, n + 100), hard))
held = []
for _ in range(n):
    s = socket.socket()
    try:
        s.connect(("127.0.0.1", port))
    except OSError:
        break
    held.append(s)
print(len(held), flush=True)
while not os.path.exists(stop):
    time.sleep(0.1)
PY
holder=$!
for _ in $(seq 300); do [ -s "$KV_TMP/opened" ] && break; sleep 0.1; done
# The viewer takes the connections in as it gets to them: its threads are
# counted once their number has stayed the same for a second (a loaded
# machine only makes that later), or after 30 s.
during=$(ls "/proc/$viewer/task" | wc -l) same=0
for _ in $(seq 150); do
  sleep 0.2
  now=$(ls "/proc/$viewer/task" | wc -l)
  if [ "$now" = "$during" ]; then same=$((same + 1)); else same=0 during=$now; fi
  [ $same -ge 5 ] && break
done
check "the connections were opened ($(cat "$KV_TMP/opened"))" test "$(head -n1 "$KV_TMP/opened")" -ge 2000
check "open connections cost a bounded number of threads (before $before, during $during)" \
  test "$during" -le $((before + 150))
send "$IOR" 'expr {6*7}'
expect_send 0 42
send "$IOR" 'join [lsort -unique [set ::said]] \n'
check "the status line says the connection bound was reached: [$SEND_OUT]" \
  grep -qF "connections at once" <<<"$SEND_OUT"
release_holder "$holder"
