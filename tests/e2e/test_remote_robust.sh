#!/usr/bin/env bash
# Bad remote input: oversized and malformed requests, a client that goes away
# mid-call, and a command that does not return.  The viewer keeps running,
# answers what it can and loses nothing.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"

# At omniORB's own 2 MB limit, the smallest the configuration takes, so that
# oversized requests stay small enough to make here.
start_viewer "set corbaMaxMessageSize 2097152" || { finish; exit 1; }
port=$(viewer_port)

# An oversized request is refused by the ORB, by the client's own limit and,
# from a client with a larger limit, by the viewer's; the next one is answered.
head -c 3000000 /dev/zero | tr '\0' 'x' >"$KV_TMP/huge.tcl"
send -t 20 -f "$KV_TMP/huge.tcl" "$IOR"
expect_send_err 2 "MARSHAL"
ORBgiopMaxMsgSize=20000000 send -t 20 -f "$KV_TMP/huge.tcl" "$IOR"
expect_send_err 2 "COMM_FAILURE"
send "$IOR" 'expr {6*7}'
expect_send 0 42

# An answer larger than the client takes is refused at the client; the
# command ran, and the viewer answers the next one.
send -t 20 "$IOR" 'set ::bigAnswer ran; string repeat x 3000000'
expect_send_err 2 "COMM_FAILURE"
send "$IOR" 'set ::bigAnswer'
expect_send 0 ran

# A large command within the ORB's limit arrives whole.
{ printf 'string length {'; head -c 1000000 /dev/zero | tr '\0' 'y'; printf '}'; } >"$KV_TMP/big.tcl"
send -f "$KV_TMP/big.tcl" "$IOR"
expect_send 0 1000000

# Garbage, a truncated GIOP header and a header announcing a huge body, each
# on a connection that then closes.
for junk in 'hello viewer' 'GIOP\001\002\001\000\377\377\377\377' 'GIOP\001\002\001\000\000\000\000\100abc'; do
  (exec 5<>"/dev/tcp/127.0.0.1/$port" && printf "$junk" >&5 && sleep 0.2 && exec 5>&-) 2>/dev/null
done
send "$IOR" 'expr {2+3}'
expect_send 0 5

# A client that disconnects while its command runs: the command still runs
# to its end, and the viewer answers the next client.
send "$IOR" 'set ::late waiting'
timeout 60 "$KVSEND" "$IOR" 'after 1500; set ::late done' >/dev/null 2>&1 &
gone=$!
sleep 0.5
kill "$gone" 2>/dev/null
wait "$gone" 2>/dev/null
send "$IOR" 'set ::late'
expect_send 0 done

# A command that waits in the event loop for ever: its client gives up after
# its own time-out, other clients are still answered meanwhile, and setting
# the variable it waits for releases it.
send -t 2 "$IOR" 'vwait ::forever; set ::released yes'
expect_send_err 2 "TIMEOUT"
send "$IOR" 'expr {7*6}'
expect_send 0 42
send "$IOR" 'set ::forever 1'
send "$IOR" 'update; set ::released'
expect_send 0 yes

# A Tcl error inside a deeper call reports the message, not the handler's.
send "$IOR" 'proc ::deep {} {error "deep trouble"}; ::deep'
expect_send_err 1 "deep trouble"
check "the error handler also ran in the viewer" grep -qF "Error: deep trouble" "$KV_TMP/err"

stop_viewer "exit 0"
expect_rc 0
finish
