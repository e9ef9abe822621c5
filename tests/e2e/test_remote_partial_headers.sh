#!/usr/bin/env bash
# Connections that send the start of a request header and then nothing (any
# local user can, with only the port) do not stall the command link: a real
# call is answered while 200 of them are held, the viewer closes each one
# that does not finish its header in time, and the link answers after.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"

start_viewer_on_port || { finish; exit 1; }

# 200 connections, each with 8 of the 12 bytes of a GIOP 1.2 request header.
# The holder says "sent" once all are written, then counts those the viewer
# closes ("closed N") until all are or the stop file appears.
STOP="$KV_TMP/stop"
/usr/bin/python3 - "$port" "$STOP" 200 >"$KV_TMP/held" 2>&1 <<'PY' &
import os, select, socket, sys, time
port, stop, n = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
held = [socket.create_connection(("127.0.0.1", port)) for _ in range(n)]
for s in held:
    s.sendall(b"GIOP\x01\x02\x01\x00")
print("sent", flush=True)
open_ = set(held)
while open_ and not os.path.exists(stop):
    ready, _, _ = select.select(list(open_), [], [], 0.2)
    for s in ready:
        try:
            data = s.recv(4096)
        except OSError:
            data = b""
        # A close is seen as end of file (after any CloseConnection or
        # MessageError message the viewer sends first).
        if not data:
            open_.discard(s)
print("closed", n - len(open_), flush=True)
while not os.path.exists(stop):
    time.sleep(0.1)
PY
holder=$!
for _ in $(seq 300); do grep -q '^sent' "$KV_TMP/held" && break; sleep 0.1; done
check "the partial headers were sent ($(cat "$KV_TMP/held"))" grep -q '^sent' "$KV_TMP/held"
# While they are held, a real call is answered within its time-out.
send -t 8 "$IOR" 'expr {6*7}'
expect_send 0 42
# The viewer gives up on every one of them.
for _ in $(seq 600); do grep -q '^closed' "$KV_TMP/held" && break; sleep 0.1; done
check "the viewer closed every connection that stopped inside its header: $(grep '^closed' "$KV_TMP/held")" \
  grep -qx 'closed 200' "$KV_TMP/held"
release_holder "$holder"
