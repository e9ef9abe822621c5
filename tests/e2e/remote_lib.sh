# Helpers of the command-link tests: start the real viewer with iorFilename
# set, keep it running on a pipe, and talk to it with kvsend from separate
# processes.  Sourced after lib.sh.
: "${KV_BUILD:?KV_BUILD must name the build directory}"
KVSEND="$KV_BUILD/kvsend"
IOR="$KV_TMP/viewer.ior"
VIEWER_PID=""

# start_viewer: starts the viewer reading Tcl from a pipe held open on fd 3,
# and waits until it has written its IOR file.
start_viewer() {
  rm -f "$IOR"
  kv_conf "$KV_TMP/conf" "set iorFilename [list $IOR]" "$@"
  export KORVEL3D="$KV_TMP/conf"
  mkdir -p "$KV_TMP/work"
  rm -f "$KV_TMP/stdin"
  mkfifo "$KV_TMP/stdin"
  (cd "$KV_TMP/work" && exec timeout 150 "$KV_BIN" <"$KV_TMP/stdin" >"$KV_TMP/out" 2>"$KV_TMP/err") &
  VIEWER_PID=$!
  exec 3>"$KV_TMP/stdin"
  for _ in $(seq 300); do
    [ -s "$IOR" ] && return 0
    kill -0 "$VIEWER_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: the viewer wrote no IOR file to $IOR (the main window creates the CorbaLink in its second pass)"
  cat "$KV_TMP/err"
  failures=$((failures + 1))
  return 1
}

# stop_viewer [TCL]: sends TCL (default "exit 0") on standard input and waits;
# sets KV_RC, KV_OUT and KV_ERR.
stop_viewer() {
  # In a subshell: a viewer that has already exited makes the write raise
  # SIGPIPE, which must end the write and not the test.
  (printf '%s\n' "${1:-exit 0}" >&3) 2>/dev/null
  exec 3>&-
  wait "$VIEWER_PID"
  KV_RC=$?
  KV_OUT=$(cat "$KV_TMP/out")
  KV_ERR=$(cat "$KV_TMP/err")
}

# release_holder PID: lets the process that held connections open go (the
# file $STOP tells it to) and waits for it; the viewer then still answers a
# call on $IOR, and stops cleanly.  Ends the test with its verdict.
release_holder() {
  touch "$STOP"
  wait "$1"
  send "$IOR" 'expr {6*7}'
  expect_send 0 42

  stop_viewer
  expect_rc 0
  finish
}

# send [KVSEND ARGS...]: one kvsend run; sets SEND_RC, SEND_OUT, SEND_ERR.
send() {
  timeout 60 "$KVSEND" "$@" >"$KV_TMP/send.out" 2>"$KV_TMP/send.err"
  SEND_RC=$?
  SEND_OUT=$(cat "$KV_TMP/send.out")
  SEND_ERR=$(cat "$KV_TMP/send.err")
}

# expect_send RC OUT: the last send exited with RC and printed OUT.
expect_send() {
  checks=$((checks + 1))
  if [ "$SEND_RC" != "$1" ] || [ "$SEND_OUT" != "$2" ]; then
    echo "FAIL: kvsend gave rc $SEND_RC out [$SEND_OUT] err [$SEND_ERR], expected rc $1 out [$2]"
    failures=$((failures + 1))
  fi
}

# expect_send_err RC TEXT: the last send exited with RC and its error stream
# contains TEXT.
expect_send_err() {
  checks=$((checks + 1))
  if [ "$SEND_RC" != "$1" ] || ! grep -qF -- "$2" <<<"$SEND_ERR"; then
    echo "FAIL: kvsend gave rc $SEND_RC err [$SEND_ERR], expected rc $1 with [$2]"
    failures=$((failures + 1))
  fi
}

# check CONDITION-TEXT COMMAND...: counts a check that passes when COMMAND
# does (lib.sh's holds, under the name the remote tests use).
check() { holds "$@"; }

# viewer_port: the TCP port in the published reference.
viewer_port() {
  catior "$(cat "$IOR")" | awk '/IIOP/ {print $5; exit}'
}

# start_viewer_on_port: start_viewer, then a first call answered and PORT
# set to the link's TCP port, each counted as a check; fails as start_viewer
# does.
start_viewer_on_port() {
  start_viewer || return 1
  send "$IOR" 'expr {6*7}'
  expect_send 0 42
  port=$(viewer_port 2>/dev/null)
  check "the link's port is read from its reference (catior: $port)" test -n "$port"
}
