#!/usr/bin/env bash
# A kv command sent through the command link changes the scene: the object
# loads, the script hears of it, and the scene origin follows it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"
: "${KV_TEST_DATA:?KV_TEST_DATA must name the test data directory}"

start_viewer || { finish; exit 1; }
cp "$KV_TEST_DATA/remote/arrow.sample" "$KV_TMP/arrow one.sample"

send "$IOR" '.side.objects size'
expect_send 0 0
# The file name has a blank: built as a list, it arrives as one word.
send "$IOR" "kv loadobject {$KV_TMP/arrow one.sample}"
checks=$((checks + 1))
if [ "$SEND_RC" != 0 ]; then
  echo "FAIL: kv loadobject through the link gave rc $SEND_RC [$SEND_OUT] [$SEND_ERR]"
  failures=$((failures + 1))
fi
send "$IOR" 'update; .side.objects size'
expect_send 0 1
send "$IOR" 'kv getOrigin X'
expect_send 0 500000.500000
send "$IOR" 'kv getOrigin Y'
expect_send 0 4000000.250000
send "$IOR" 'kv getOrigin w'
checks=$((checks + 1))
if [ "$SEND_RC" != 1 ]; then
  echo "FAIL: kv getOrigin w gave rc $SEND_RC, expected a Tcl error"
  failures=$((failures + 1))
fi
send "$IOR" 'kv getobjext [lindex [.side.objects get 0] 0]'
expect_send 0 sample

# Deleting through the link: the scene removes the object at a later frame
# tick and the script hears of it.
send "$IOR" 'kv deleteobject [lindex [.side.objects get 0] 0]'
expect_send 0 ""
send "$IOR" 'for {set i 0} {$i < 100 && [.side.objects size] > 0} {incr i} {after 20; update}; .side.objects size'
expect_send 0 0

stop_viewer "exit 0"
expect_rc 0
finish
