#!/usr/bin/env bash
# Starting without a display: run.sh stops before it builds, with a
# sentence that says what to do and a non-zero status, and a viewer that
# cannot open its window exits non-zero with Tk's reason.
. "$(dirname "$0")/lib.sh"

# A display number nothing listens on, and no socket of it either.
dead=99
while [ -e "/tmp/.X11-unix/X$dead" ] || [ -e "/tmp/.X$dead-lock" ]; do dead=$((dead + 1)); done

# 1. The viewer itself, with no DISPLAY and with a display nobody serves.
kv_use_conf
for how in none dead; do
  if [ "$how" = none ]; then
    (cd "$KV_TMP" && env -u DISPLAY timeout 60 "$KV_BIN" </dev/null >"$KV_TMP/out" 2>"$KV_TMP/err")
  else
    (cd "$KV_TMP" && DISPLAY=":$dead" timeout 60 "$KV_BIN" </dev/null >"$KV_TMP/out" 2>"$KV_TMP/err")
  fi
  KV_RC=$?
  KV_OUT=$(cat "$KV_TMP/out")
  KV_ERR=$(cat "$KV_TMP/err")
  expect_rc 1
  if [ "$how" = none ]; then
    expect_err_line "application-specific initialization failed: no display name and no \$DISPLAY environment variable"
  else
    expect_err_line "application-specific initialization failed: couldn't connect to display \":$dead\""
  fi
done

# 2. run.sh, from a copy of the tree's scripts whose set-up only notes that
#    it was called: the display check comes before any set-up or build.
fake="$KV_TMP/tree"
mkdir -p "$fake/scripts"
cp "$KV_ROOT/run.sh" "$fake/"
cp "$KV_ROOT/scripts/lib.sh" "$fake/scripts/"
cat >"$fake/scripts/setup.sh" <<EOF
#!/usr/bin/env bash
echo called >>"$KV_TMP/setup-called"
exit 1
EOF
chmod +x "$fake/scripts/setup.sh"

# A PATH without xdpyinfo: a fresh machine has none before the set-up, and
# the check then looks for the server's socket itself.
bare="$KV_TMP/bare-bin"
mkdir -p "$bare"
for f in /usr/local/bin/* /usr/bin/* /bin/*; do
  name=$(basename "$f")
  [ "$name" = xdpyinfo ] || [ -e "$bare/$name" ] || ln -s "$f" "$bare/$name"
done

# run_sh PATH DISPLAY-OR-"-" ARGS...: runs the copied run.sh (DISPLAY unset
# for "-"); sets KV_RC, KV_OUT and KV_ERR, and CALLED (yes when the set-up
# ran).
run_sh() {
  local path=$1 display=$2
  shift 2
  rm -f "$KV_TMP/setup-called"
  if [ "$display" = - ]; then
    (cd "$KV_TMP" && env -u DISPLAY PATH="$path" timeout 60 "$fake/run.sh" "$@" </dev/null >"$KV_TMP/out" 2>"$KV_TMP/err")
  else
    (cd "$KV_TMP" && DISPLAY="$display" PATH="$path" timeout 60 "$fake/run.sh" "$@" </dev/null >"$KV_TMP/out" 2>"$KV_TMP/err")
  fi
  KV_RC=$?
  KV_OUT=$(cat "$KV_TMP/out")
  KV_ERR=$(cat "$KV_TMP/err")
  CALLED=no
  [ -e "$KV_TMP/setup-called" ] && CALLED=yes
}
# expect_called WANT DISPLAY: the set-up ran (yes) or not (no) in the last run_sh.
expect_called() {
  checks=$((checks + 1))
  if [ "$CALLED" != "$1" ]; then
    echo "FAIL: the set-up ran: $CALLED, expected $1 (DISPLAY=${2:-})"
    failures=$((failures + 1))
  fi
}

for path in "$PATH" "$bare"; do
  run_sh "$path" - -f scene.zeb
  expect_rc 1
  expect_called no unset
  expect_err_line "run.sh: the viewer needs an X display and DISPLAY is not set: set DISPLAY to a running X server (for example DISPLAY=:0), or run it under a virtual one: xvfb-run -a $fake/run.sh -f scene.zeb"

  run_sh "$path" ":$dead"
  expect_rc 1
  expect_called no ":$dead"
  expect_err_line "run.sh: the viewer needs an X display and no X server answers at DISPLAY=:$dead: set DISPLAY"
  expect_err_line "xvfb-run -a $fake/run.sh"

  # A display that answers lets it go on to the set-up (which fails here).
  run_sh "$path" "$DISPLAY"
  expect_called yes "$DISPLAY"
  expect_rc 1
  expect_err_line "the set-up failed"
done

finish
