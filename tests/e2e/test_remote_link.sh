#!/usr/bin/env bash
# The command link seen from other processes: results and errors, the IOR
# file, concurrent clients, bad and stale references, and the viewer's exit.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"

start_viewer || { finish; exit 1; }

# The IOR file: one reference, no line end, readable by its owner only, and a
# reference that listens on the loopback interface.
ior_text=$(cat "$IOR")
check "IOR file holds a reference" test "${ior_text:0:4}" = "IOR:"
check "IOR file has no line end" test "$(tail -c 1 "$IOR" | od -An -c | tr -d ' ')" != '\n'
check "IOR file mode is 600" test "$(stat -c %a "$IOR")" = 600
check "the link listens on loopback" grep -q 'IIOP 1.2 127.0.0.1 ' <(catior "$ior_text")
check "the reference is a command link" grep -qF 'IDL:KVCorba/KVCorbaLink:1.0' <(catior "$ior_text")
check "the viewer announced the IOR file" grep -qxF "Opening $IOR to store IOR" "$KV_TMP/err"

# Results and errors.
send "$IOR" 'expr {6*7}'
expect_send 0 42
send "$IOR" error boom
expect_send_err 1 boom
check "a failed command gives no result text" test -z "$SEND_OUT"
send "$IOR" 'no_such_command 1 2'
expect_send_err 1 'invalid command name "no_such_command"'
send "$IOR" set ::kept {a b}
send "$IOR" 'llength $::kept'
expect_send 0 2
printf 'set ::fromfile 5\nincr ::fromfile 2\n' >"$KV_TMP/script.tcl"
send -f "$KV_TMP/script.tcl" "$IOR"
expect_send 0 7
send -f - "$IOR" <<<'string toupper "piped in"'
expect_send 0 "PIPED IN"
# Words that Tcl would treat specially travel as the text they are.
send "$IOR" 'set ::odd {[exit 9] $x ; "q"}'
expect_send 0 '[exit 9] $x ; "q"'

# A command that re-enters the event loop runs once.
send "$IOR" 'incr ::runs; update; update; set ::runs'
expect_send 0 1

# A kv command changes the scene: the main view moves, and another client
# and the viewer's own interpreter see the new pose.
send "$IOR" kv posable set Window.main xy 12.5 -3
expect_send 0 ""
send "$IOR" kv posable get Window.main xyz
expect_send 0 "12.500000 -3.000000 0.000000"
send "$IOR" kv posable get Window.main q
expect_send_err 1 "Bad value descriptor string."

# Concurrent clients each get the answer to their own command.
for i in $(seq 1 8); do
  (timeout 60 "$KVSEND" "$IOR" "set ::c$i $i; update; after 20; expr {\$::c$i * 111}" \
     >"$KV_TMP/c$i.out" 2>&1; echo $? >"$KV_TMP/c$i.rc") &
done
wait $(jobs -p | grep -vx "$VIEWER_PID") 2>/dev/null
for i in $(seq 1 8); do
  check "client $i got its own answer" test "$(cat "$KV_TMP/c$i.rc") $(cat "$KV_TMP/c$i.out")" = "0 $((i * 111))"
done

# Usage errors of the client.
for args in "" "$IOR" "-t abc $IOR expr 1" "-t -1 $IOR expr 1" "-f" "-f x $IOR extra" "-q $IOR expr 1"; do
  send $args
  expect_send_err 64 "usage: kvsend"
done

# Bad references fail cleanly, and the viewer is not disturbed.
send IOR:0123 'expr 1'
expect_send_err 2 "bad object reference"
echo "not a reference" >"$KV_TMP/bad.ior"
send "$KV_TMP/bad.ior" 'expr 1'
expect_send_err 2 "bad object reference"
send "$KV_TMP/missing.ior" 'expr 1'
expect_send_err 2 "cannot read"
port=$(viewer_port)
send -t 5 "corbaloc:iiop:127.0.0.1:$port/NoSuchObject" 'expr 1'
expect_send_err 2 "OBJECT_NOT_EXIST"
send "$IOR" 'expr {1+1}'
expect_send 0 2

# The viewer exits through Tcl's exit with its code, and the ORB does not
# hold it up.
stop_viewer 'puts "view at [kv posable get Window.main xyz]"; exit 3'
expect_rc 3
expect_line "view at 12.500000 -3.000000 0.000000"

# The reference is dead with its process: a call fails instead of hanging.
send -t 5 "$IOR" 'expr 1'
expect_send_err 2 "no answer from the viewer"

# A remote "exit" ends the viewer; the client hears that it may not have
# completed, and nobody hangs.
start_viewer || { finish; exit 1; }
send -t 20 "$IOR" 'exit 4'
checks=$((checks + 1))
if [ "$SEND_RC" != 2 ]; then
  echo "FAIL: remote exit gave kvsend rc $SEND_RC [$SEND_OUT] [$SEND_ERR]"
  failures=$((failures + 1))
fi
stop_viewer ""
expect_rc 4

# An end point that is not an omniORB one is refused with a message, and the
# link stays on the loopback interface.
start_viewer "set corbaEndPoint {tcp 0.0.0.0 2809}" || { finish; exit 1; }
send "$IOR" 'expr {3*3}'
expect_send 0 9
check "the link stays on loopback" grep -q 'IIOP 1.2 127.0.0.1 ' <(catior "$(cat "$IOR")")
stop_viewer "exit 0"
expect_rc 0
checks=$((checks + 1))
if ! grep -qF 'Ignoring corbaEndPoint "tcp 0.0.0.0 2809": not a giop end point' <<<"$KV_ERR"; then
  echo "FAIL: a bad corbaEndPoint was not reported"
  failures=$((failures + 1))
fi

# An IOR file that cannot be written is reported; the viewer runs on.
kv_use_conf "$KV_TMP/badior" "set iorFilename [list $KV_TMP/no/such/dir/viewer.ior]"
kv_run 'puts "still here [expr {2*21}]"
exit 0'
expect_rc 0
expect_line "still here 42"
checks=$((checks + 1))
if ! grep -qxF "Error opening IOR file." <<<"$KV_ERR"; then
  echo "FAIL: an unwritable IOR file was not reported"
  failures=$((failures + 1))
fi

# Without iorFilename nothing is written and nothing is said about it.
kv_use_conf "$KV_TMP/noior"
rm -f "$IOR"
kv_run 'exit 0'
expect_rc 0
check "no IOR file without iorFilename" test ! -e "$IOR"
checks=$((checks + 1))
if grep -q "to store IOR" <<<"$KV_ERR"; then
  echo "FAIL: the viewer mentioned an IOR file without iorFilename"
  failures=$((failures + 1))
fi

finish
