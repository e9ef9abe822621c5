#!/usr/bin/env bash
# Connections that stop inside a request header and are opened again as the
# viewer closes them, so that some are always held and they do not all
# expire together, do not starve real calls: each real call is answered
# while 400 of them are kept up.  Each held header takes one of the threads
# that read requests until the viewer closes it; a real call that found
# them all taken waited in turn and had its connection closed, unread, with
# the held ones (the client heard COMM_FAILURE or timed out).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"

start_viewer_on_port || { finish; exit 1; }

# The holder opens 400 connections one after another over about as long as
# the viewer lets a connection go without a whole request, writes 8 of the
# 12 bytes of a GIOP 1.2 request header on each, says "sent", and opens a
# new one for each the viewer closes until the stop file appears, saying
# each time how many it has opened again ("renewed N").
STOP="$KV_TMP/stop"
/usr/bin/python3 - "$port" "$STOP" 400 >"$KV_TMP/held" 2>&1 <<'PY' &
import os, select, socket, sys, time
port, stop, n = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
def partial():
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GIOP\x01\x02\x01\x00")
    return s
held = set()
while len(held) < n:
    held.add(partial())
    time.sleep(3.0 / n)
print("sent", flush=True)
renewed = 0
while not os.path.exists(stop):
    ready, _, _ = select.select(list(held), [], [], 0.2)
    for s in ready:
        try:
            data = s.recv(4096)
        except OSError:
            data = b""
        if not data:
            held.discard(s)
            s.close()
            held.add(partial())
            renewed += 1
            print("renewed", renewed, flush=True)
PY
holder=$!
for _ in $(seq 300); do grep -q '^sent' "$KV_TMP/held" && break; sleep 0.1; done
check "the partial headers were sent ($(head -n1 "$KV_TMP/held"))" grep -q '^sent' "$KV_TMP/held"
# Real calls, one after another, while they are held and renewed: every one
# is answered within its time-out.  The calls go on until the viewer has
# closed (and the holder opened again) 2000 of them, five times as many as
# are held, so the calls meet held ones of every age and come at every point
# between the viewer's closings; the first failure ends them.
renewed() { local r; r=$(sed -n 's/^renewed //p' "$KV_TMP/held" | tail -n1); echo "${r:-0}"; }
all_renewed() { [ "$(renewed)" -ge 2000 ]; }
calls=0
while [ "$calls" -lt 3000 ] && ! all_renewed; do
  send -t 8 "$IOR" "expr {$calls*7}"
  expect_send 0 $((calls * 7))
  calls=$((calls + 1))
  [ "$SEND_RC" = 0 ] || break
done
check "the real calls ($calls) went on until 2000 held connections were closed and opened again (renewed $(renewed))" \
  all_renewed
release_holder "$holder"
