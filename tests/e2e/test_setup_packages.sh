#!/usr/bin/env bash
# The set-up's package check (scripts/setup.sh, packages only) on machines
# that lack packages, with stand-ins for dpkg-query, apt-get, id and sudo
# first on PATH: a package dpkg does not know, or one removed with its
# configuration kept, is installed with one apt-get update and one apt-get
# install; a failing apt stops the set-up with apt's own message; a user who
# is not root and has no sudo is told to run as root or through sudo.  No
# case may end without saying why.
. "$(dirname "$0")/lib.sh"

fake="$KV_TMP/bin"
mkdir -p "$fake"
# dpkg-query -W -f=FORMAT PKG...: as Debian's: a line for each package it
# knows, "no packages found matching" and exit 1 for the others.  What it
# knows is $FAKE_STATE/status ("PKG STATUS" lines); every package not named
# there is installed.
cat >"$fake/dpkg-query" <<'SH'
#!/bin/bash
[ -n "${FAKE_DPKG_BROKEN:-}" ] && { echo "dpkg-query: error: parsing file '/var/lib/dpkg/status'" >&2; exit 2; }
rc=0
for p in "$@"; do
  case $p in -*) continue ;; esac
  status=$(awk -v p="$p" '$1 == p { $1 = ""; print substr($0, 2) }' "$FAKE_STATE/status")
  case $status in
    unknown) echo "dpkg-query: no packages found matching $p" >&2; rc=1 ;;
    "") echo "$p:install ok installed" ;;
    *) echo "$p:$status" ;;
  esac
done
exit $rc
SH
# apt-get update|install ...: logs "uid ARGS" to $FAKE_STATE/apt.log; install
# marks its packages installed, unless one is named in FAKE_APT_MISSING.
cat >"$fake/apt-get" <<'SH'
#!/bin/bash
echo "$(id -u) $*" >>"$FAKE_STATE/apt.log"
[ "$(id -u)" -eq 0 ] || { echo "E: Could not open lock file /var/lib/dpkg/lock-frontend - open (13: Permission denied)" >&2; exit 100; }
case $1 in
  update)
    [ -n "${FAKE_APT_UPDATE_FAILS:-}" ] && { echo "E: The repository 'http://mirror bookworm Release' does not have a Release file." >&2; exit 100; }
    echo "Reading package lists..." ;;
  install)
    for p in "$@"; do
      [[ " ${FAKE_APT_MISSING:-} " == *" $p "* ]] && { echo "E: Unable to locate package $p" >&2; exit 100; }
    done
    for p in "$@"; do
      case $p in -*|install) ;; *) sed -i "/^$p /d" "$FAKE_STATE/status"; echo "Setting up $p ..." ;; esac
    done ;;
esac
SH
# id -u: $FAKE_UID (root when unset); sudo runs its command as root.
cat >"$fake/id" <<'SH'
#!/bin/bash
[ "$1" = -u ] && { echo "${FAKE_UID:-0}"; exit 0; }
exec /usr/bin/id "$@"
SH
mkdir -p "$KV_TMP/sudo"
cat >"$KV_TMP/sudo/sudo" <<'SH'
#!/bin/bash
echo "$*" >>"$FAKE_STATE/sudo.log"
FAKE_UID=0 exec "$@"
SH
chmod +x "$fake"/* "$KV_TMP/sudo/sudo"

# The machine's PATH, without any sudo it has: "no sudo" must mean none.
base=$PATH
if command -v sudo >/dev/null; then
  base="$KV_TMP/nosudo"
  mkdir -p "$base"
  IFS=: read -ra dirs <<<"$PATH"
  for d in "${dirs[@]}"; do
    for f in "$d"/*; do
      n=${f##*/}
      [ "$n" = sudo ] || [ -e "$base/$n" ] || ln -s "$f" "$base/$n"
    done
  done
fi

# setup_case NAME STATUS [VAR=VALUE...]: runs the package check with the
# stand-ins, dpkg's state STATUS ("PKG STATUS" lines) and the variables given;
# sets KV_OUT, KV_ERR, KV_RC and APT_LOG, SUDO_LOG, STATUS_AFTER.  A PATH
# among the variables replaces the stand-ins' own.
setup_case() {
  local name=$1 status=$2
  shift 2
  export FAKE_STATE="$KV_TMP/$name"
  mkdir -p "$FAKE_STATE"
  printf '%s' "$status" >"$FAKE_STATE/status"
  : >"$FAKE_STATE/apt.log"
  : >"$FAKE_STATE/sudo.log"
  env KV_PACKAGES_ONLY=1 PATH="$fake:$base" "$@" \
    bash "$KV_ROOT/scripts/setup.sh" >"$FAKE_STATE/out" 2>"$FAKE_STATE/err"
  KV_RC=$?
  KV_OUT=$(cat "$FAKE_STATE/out")
  KV_ERR=$(cat "$FAKE_STATE/err")
  APT_LOG=$(cat "$FAKE_STATE/apt.log")
  SUDO_LOG=$(cat "$FAKE_STATE/sudo.log")
  STATUS_AFTER=$(cat "$FAKE_STATE/status")
  if [ "$KV_RC" -ne 0 ] && [ -z "$KV_ERR" ]; then
    echo "FAIL: $name: the set-up stopped (exit $KV_RC) without a word"
    failures=$((failures + 1))
  fi
}
# expect_apt FOUND TEXT: the stand-in apt-get was (yes) or was not (no) called with TEXT.
expect_apt() { kv_grep_check "$1" "apt-get calls" "$APT_LOG" xF "$2"; }

echo "-- every package installed: one query, no apt"
setup_case all-there ""
expect_rc 0
expect_no_out "Installing"
kv_grep_check yes "no apt-get call" "[$APT_LOG]" xF "[]"

echo "-- packages unknown to dpkg and one removed: installed in one go"
setup_case fresh $'cmake unknown\ntcl-snack deinstall ok config-files\nxdotool unknown\n'
expect_rc 0
expect_line "Installing: cmake tcl-snack xdotool"
expect_apt yes "0 update -q"
expect_apt yes "0 install -y -q --no-install-recommends cmake tcl-snack xdotool"
kv_grep_check yes "every package installed afterwards" "[$STATUS_AFTER]" xF "[]"

echo "-- a package apt cannot find: stops with apt's message"
setup_case not-found $'xdotool unknown\nclang unknown\n' FAKE_APT_MISSING=xdotool
expect_rc 1
expect_out "E: Unable to locate package xdotool"
expect_err_line "setup.sh: apt-get install -y -q --no-install-recommends clang xdotool failed (exit 100)"
expect_err_line "setup.sh: apt could not find the package(s) xdotool: the machine's apt sources"

echo "-- apt-get update fails: stops with apt's message"
setup_case no-update $'cmake unknown\n' FAKE_APT_UPDATE_FAILS=1
expect_rc 1
expect_out "E: The repository 'http://mirror bookworm Release' does not have a Release file."
expect_err_line "setup.sh: apt-get update -q failed (exit 100)"
expect_err_line "mend what apt says above"
expect_apt no "0 install -y -q --no-install-recommends cmake"

echo "-- not root and no sudo: run as root or through sudo"
setup_case no-sudo $'cmake unknown\n' FAKE_UID=1000
expect_rc 1
expect_err_line "setup.sh: installing needs root, and sudo is not installed: run as root or through sudo"
kv_grep_check yes "no apt-get call" "[$APT_LOG]" xF "[]"

echo "-- not root, with sudo: apt runs through sudo"
setup_case with-sudo $'cmake unknown\n' FAKE_UID=1000 PATH="$KV_TMP/sudo:$fake:$base"
expect_rc 0
expect_apt yes "0 install -y -q --no-install-recommends cmake"
kv_grep_check yes "apt-get through sudo" "$SUDO_LOG" F "apt-get install -y -q --no-install-recommends cmake"

echo "-- dpkg-query cannot answer: says so"
setup_case broken-dpkg "" FAKE_DPKG_BROKEN=1
expect_rc 1
expect_err_line "setup.sh: dpkg-query -W failed (exit 2): dpkg-query: error: parsing file '/var/lib/dpkg/status'"

finish
