# Shared helpers of the program tests: each test sources this, starts the
# real viewer with Tcl piped on standard input, and checks what it printed.
set -u
: "${KV_BIN:?KV_BIN must name the korvel3d executable}"
: "${KV_ROOT:?KV_ROOT must name the source tree}"
export KV_ROOT  # the scripts kv_tcl runs find lib.tcl through it
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1

KV_TMP=$(mktemp -d)

# A display of the test's own: tests run in parallel, and screenshots of a
# shared screen would catch the windows of others (scripts/lib.sh: Xvfb
# picks a free number and does not start over between viewer runs).
. "$KV_ROOT/scripts/lib.sh"
kv_cleanup() {
  kv_stop_xvfb
  [ -n "${KV_KEEP:-}" ] || rm -rf "$KV_TMP"
}
trap kv_cleanup EXIT
kv_display=yes
kv_start_xvfb "$KV_TMP" || kv_display=no
kv_xvfb_pid=${KV_XVFB_PID:-}  # the server's process, under its older name
# A home of our own, so a developer's ~/.Korvel3D never leaks into a test.
export HOME="$KV_TMP/home"
mkdir -p "$HOME"

failures=0
checks=0
if [ "$kv_display" = no ]; then
  echo "FAIL: no display of the test's own (the reason is on the error stream)"
  failures=1
fi

# kv_conf DIR [TCL...]: writes DIR/Korvel3D.conf pointing appdir at our UI.
kv_conf() {
  local dir=$1
  shift
  mkdir -p "$dir"
  {
    echo "set appdir [list $KV_ROOT/ui]"
    for line in "$@"; do echo "$line"; done
  } >"$dir/Korvel3D.conf"
}

# kv_use_conf [DIR [TCL...]]: writes DIR/Korvel3D.conf as kv_conf does (DIR
# is $KV_TMP/ui when not given) and points KORVEL3D at DIR for the viewer
# runs that follow: how most tests begin.
kv_use_conf() {
  local dir=${1:-$KV_TMP/ui}
  [ $# -gt 0 ] && shift
  kv_conf "$dir" "$@"
  export KORVEL3D="$dir"
}

# kv_demo_data DIR: makes DIR with the demo's data (seafloor, chart,
# photos, survey, tracks, from the generators under data/) and its scene
# files (demo.zeb, demo_view.tcl and the grid and lattice textures).
kv_demo_data() {
  local dir=$1 script
  mkdir -p "$dir"
  for script in make_seafloor make_chart make_photos make_survey make_tracks; do
    /usr/bin/python3 "$KV_ROOT/data/$script.py" "$dir"
  done
  cp "$KV_ROOT/data/demo.zeb" "$KV_ROOT/data/demo_view.tcl" "$KV_ROOT/data/seafloor.grid" \
    "$KV_ROOT/data/seafloor.lat" "$dir/"
}

# kv_run INPUT [ARGS...]: runs the viewer in $KV_TMP/work with INPUT (Tcl) on
# standard input; sets KV_OUT, KV_ERR and KV_RC.  KORVEL3D is taken from the
# environment of the caller.
kv_run() {
  local input=$1
  shift
  mkdir -p "$KV_TMP/work"
  printf '%s\n' "$input" >"$KV_TMP/input.tcl"
  (cd "$KV_TMP/work" && timeout "${KV_RUN_TIMEOUT:-240}" "$KV_BIN" "$@" <"$KV_TMP/input.tcl" >"$KV_TMP/out" 2>"$KV_TMP/err")
  KV_RC=$?
  KV_OUT=$(cat "$KV_TMP/out")
  KV_ERR=$(cat "$KV_TMP/err")
}

# kv_tcl [NAME=VALUE...] [-- ARGS...] <<'TCL' ... TCL: runs the viewer as
# kv_run does (ARGS are its arguments) on the Tcl script read from standard
# input, after sourcing lib.tcl and setting each Tcl variable NAME to VALUE.
# The values pass through the environment, so any text arrives as it stands,
# and the script, in a quoted heredoc, needs no shell escapes.
kv_tcl() {
  kv_preamble "$@"
  kv_run "$KV_PREAMBLE"$'\n'"$(cat)" "${KV_ARGS[@]}"
}

# kv_tcl_file [NAME=VALUE...] [-- ARGS...] <<'TCL' ... TCL: as kv_tcl, but
# the preamble and the script go into $KV_TMP/test.tcl, which the viewer
# sources as a whole: a wait at the script's top level (update, vwait) then
# holds back the lines after it, as it would not with each line piped.
kv_tcl_file() {
  kv_preamble "$@"
  { printf '%s\n' "$KV_PREAMBLE"; cat; } >"$KV_TMP/test.tcl"
  kv_run "source [list $KV_TMP/test.tcl]" "${KV_ARGS[@]}"
}

# kv_preamble [NAME=VALUE...] [-- ARGS...]: sets KV_PREAMBLE to the first
# lines of a test's Tcl script (lib.tcl sourced, then each Tcl variable NAME
# set to VALUE through the environment) and KV_ARGS to the ARGS.
kv_preamble() {
  local name
  KV_PREAMBLE='source [file join $::env(KV_ROOT) tests e2e lib.tcl]'
  while [ $# -gt 0 ] && [[ $1 =~ ^([A-Za-z_][A-Za-z0-9_]*)=(.*)$ ]]; do
    name=${BASH_REMATCH[1]}
    export "KV_TCL_$name=${BASH_REMATCH[2]}"
    KV_PREAMBLE+=$'\n'"set $name \$::env(KV_TCL_$name)"
    shift
  done
  [ "${1:-}" = "--" ] && shift
  KV_ARGS=("$@")
}

# kv_pointer_script DATA: starts $KV_TMP/test.tcl for a test that clicks
# with real pointer events: it sources lib.tcl (which reports background
# errors on stdout) and pointer.tcl, and sets the Tcl variables data (DATA)
# and shots ($KV_TMP/shots, made here; also set in the shell).
kv_pointer_script() {
  shots="$KV_TMP/shots"
  mkdir -p "$shots"
  kv_preamble data="$1" shots="$shots"
  printf '%s\n%s\n' "$KV_PREAMBLE" 'source [file join $::env(KV_ROOT) tests e2e pointer.tcl]' >"$KV_TMP/test.tcl"
}

# kv_grep_check FOUND MESSAGE TEXT GREP-FLAGS PATTERN: one check that
# passes when grep's finding PATTERN in TEXT is FOUND (yes or no).
kv_grep_check() {
  local want=$1 message=$2 text=$3 flags=$4 pattern=$5 found=no
  checks=$((checks + 1))
  grep -q"$flags" -- "$pattern" <<<"$text" && found=yes
  if [ "$found" != "$want" ]; then
    echo "FAIL: $message [$pattern]"
    failures=$((failures + 1))
  fi
}

# expect_line TEXT: the last run printed TEXT as a whole line on stdout.
expect_line() { kv_grep_check yes "expected the line" "$KV_OUT" xF "$1"; }
# expect_out TEXT: stdout contains TEXT.
expect_out() { kv_grep_check yes "expected output containing" "$KV_OUT" F "$1"; }
# expect_no_out TEXT: stdout does not contain TEXT.
expect_no_out() { kv_grep_check no "unexpected output" "$KV_OUT" F "$1"; }
# expect_err_line TEXT: the last run's error stream holds TEXT.
expect_err_line() { kv_grep_check yes "expected on the error stream" "$KV_ERR" F "$1"; }

# expect_rc N: the last run exited with N.
expect_rc() {
  checks=$((checks + 1))
  if [ "$KV_RC" != "$1" ]; then
    echo "FAIL: exit code $KV_RC, expected $1"
    failures=$((failures + 1))
  fi
}

# expect_checks N: the run's Tcl checks ("CHECK ok|FAIL name") all passed,
# and at least N of them ran (so a script that died early fails).
expect_checks() {
  local ok fail
  ok=$(grep -c '^CHECK ok ' <<<"$KV_OUT")
  fail=$(grep -c '^CHECK FAIL ' <<<"$KV_OUT")
  checks=$((checks + ok + fail))
  failures=$((failures + fail))
  grep '^CHECK FAIL ' <<<"$KV_OUT"
  if [ "$ok" -lt "$1" ]; then
    echo "FAIL: only $ok of at least $1 checks passed"
    failures=$((failures + 1))
  fi
}

# holds TEXT COMMAND...: counts a check that passes when COMMAND does, and
# prints "FAIL: TEXT" when it does not.
holds() {
  local what=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

# expect_done N: the run's Tcl script came to its end as its last lines
# say (puts DONE, exit 0): it exited 0, at least N of its checks ran and
# all passed, and it printed DONE.
expect_done() {
  expect_rc 0
  expect_checks "$1"
  expect_line DONE
}

# screenshot FILE: the whole display as a PNG.
screenshot() {
  xwd -root -silent | convert xwd:- "$1"
}

# finish: prints the run's output on failure and ends with its verdict.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "--- stdout ---"
    echo "$KV_OUT"
    echo "--- stderr ---"
    echo "$KV_ERR"
  fi
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
