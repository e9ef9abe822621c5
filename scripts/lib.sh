# shellcheck shell=bash
# What the project's shell scripts share: the Debian package check and
# install, running a command as root, and a private Xvfb display.  Sourced
# (never run) by scripts/setup.sh, test.sh, tests/e2e/lib.sh and every
# bench/*/run.sh.  Every function that fails says why on the error stream,
# prefixed with the name of the script that sourced this (KV_SCRIPT, by
# default the name the shell was started with), and returns non-zero; the
# caller decides whether that ends it.

# kv_say TEXT...: prints "SCRIPT: TEXT" on the error stream.
kv_say() {
  printf '%s: %s\n' "${KV_SCRIPT:-$(basename -- "$0")}" "$*" >&2
}

# kv_missing_packages PKG...: prints, one a line, each PKG that dpkg does not
# report installed ("install ok installed"): unknown to dpkg, or removed with
# its configuration kept.  Fails only when dpkg-query itself cannot answer.
kv_missing_packages() {
  local answer rc errors p
  if ! command -v dpkg-query >/dev/null; then
    kv_say "dpkg-query is missing: this set-up needs a Debian 12 machine (its apt and dpkg)"
    return 1
  fi
  errors=$(mktemp) || return 1
  # dpkg-query exits 1 when any package named is unknown to it (on a fresh
  # machine, most of them) and still prints what it knows of the others: exit
  # 1 is an answer, not a failure.
  rc=0
  answer=$(dpkg-query -W -f='${Package}:${Status}\n' "$@" 2>"$errors") || rc=$?
  if [ "$rc" -gt 1 ]; then
    kv_say "dpkg-query -W failed (exit $rc): $(cat "$errors")"
    rm -f "$errors"
    return 1
  fi
  rm -f "$errors"
  local installed=" "
  installed+=$(sed -n 's/:install ok installed$//p' <<<"$answer" | tr '\n' ' ')
  for p in "$@"; do
    [[ $installed == *" $p "* ]] || printf '%s\n' "$p"
  done
  return 0
}

# kv_can_be_root: succeeds when this process is root or has sudo, so that
# kv_as_root can work; otherwise says "run as root or through sudo".
kv_can_be_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  command -v sudo >/dev/null && return 0
  kv_say "installing needs root, and sudo is not installed: run as root or through sudo"
  return 1
}

# kv_as_root COMMAND...: runs COMMAND as root: itself when this process is
# root, through sudo otherwise.  Returns COMMAND's status.
kv_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# kv_apt COMMAND...: runs apt-get COMMAND as root, showing apt's output as it
# comes; when it fails, says which command failed and what apt said, and
# names the packages apt could not find.  Returns apt-get's status.
kv_apt() {
  local log rc=0 lost
  log=$(mktemp) || return 1
  (set -o pipefail; kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1 | tee "$log") || rc=$?
  if [ "$rc" -ne 0 ]; then
    kv_say "apt-get $* failed (exit $rc)"
    grep '^E: ' "$log" | sed 's/^/  apt said: /' >&2
    lost=$(sed -n 's/^E: Unable to locate package //p' "$log" | tr '\n' ' ')
    if [ -n "$lost" ]; then
      kv_say "apt could not find the package(s) ${lost% }: the machine's apt sources" \
        "(/etc/apt/sources.list.d/*.sources or /etc/apt/sources.list) must offer Debian 12 (bookworm) main"
    elif [ "$(id -u)" -ne 0 ]; then
      kv_say "mend what apt says above (sudo may have refused: run as root or through sudo) and run again"
    else
      kv_say "mend what apt says above (network, apt sources, a held package) and run again"
    fi
  fi
  rm -f "$log"
  return "$rc"
}

# kv_install_packages PKG...: installs, with apt-get (as root or through
# sudo), each PKG that is not installed, after one apt-get update; does
# nothing more than one dpkg-query when every PKG is installed.  Fails, with
# the reason, when a package cannot be installed.
kv_install_packages() {
  local missing still
  missing=$(kv_missing_packages "$@") || return 1
  [ -z "$missing" ] && return 0
  missing=$(tr '\n' ' ' <<<"$missing")
  missing=${missing% }
  echo "Installing: $missing"
  kv_can_be_root || return 1
  kv_apt update -q || return 1
  # shellcheck disable=SC2086  # the names are words without spaces
  kv_apt install -y -q --no-install-recommends $missing || return 1
  still=$(kv_missing_packages $missing | tr '\n' ' ') || return 1
  if [ -n "$still" ]; then
    kv_say "apt-get install succeeded but these packages are still not installed: ${still% }"
    return 1
  fi
  return 0
}

# kv_start_xvfb DIR: starts a private Xvfb on a display number it finds free
# itself (-displayfd: other displays share the machine), that does not start
# over when its last client leaves (-noreset: meanwhile it refuses
# connections, and the next client could not open its window).  Exports
# DISPLAY and sets KV_XVFB_PID (kv_stop_xvfb ends it); keeps the server's
# messages in DIR/xvfb.log.  Fails, with the reason, when it did not start.
kv_start_xvfb() {
  local dir=$1 _
  if ! command -v Xvfb >/dev/null; then
    kv_say "Xvfb is missing (Debian's xvfb; scripts/setup.sh installs it)"
    return 1
  fi
  : >"$dir/xvfb-display"
  Xvfb -displayfd 7 -noreset -screen 0 1280x1024x24 -nolisten tcp 7>"$dir/xvfb-display" 2>"$dir/xvfb.log" &
  KV_XVFB_PID=$!
  disown "$KV_XVFB_PID" 2>/dev/null  # not a job: callers wait for their own jobs
  for _ in $(seq 200); do
    [ -s "$dir/xvfb-display" ] && break
    kill -0 "$KV_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$dir/xvfb-display" ]; then
    kv_say "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log" | tr '\n' ' ')"
    kv_stop_xvfb
    return 1
  fi
  export DISPLAY=":$(head -n1 "$dir/xvfb-display")"
}

# kv_stop_xvfb: ends the Xvfb kv_start_xvfb started, if any.
kv_stop_xvfb() {
  if [ -n "${KV_XVFB_PID:-}" ]; then
    kill "$KV_XVFB_PID" 2>/dev/null
    KV_XVFB_PID=""
  fi
  return 0
}

# kv_fresh_clock CMD...: runs CMD in a time namespace (util-linux unshare)
# whose monotonic and boot-time clocks read about a minute, as on a machine
# booted a minute ago: a wait measured from a clock's epoch then shows.
# As root the namespace is made directly, otherwise inside a user namespace
# of one's own.  Fails, saying why, where the kernel gives neither.
kv_fresh_clock() {
  local up offset
  up=$(cut -d. -f1 /proc/uptime)
  offset=$((up > 60 ? up - 60 : 0))
  local clocks=(--time --fork --monotonic=-"$offset" --boottime=-"$offset")
  if [ "$(id -u)" = 0 ] && unshare "${clocks[@]}" true 2>/dev/null; then
    unshare "${clocks[@]}" "$@"
  elif unshare --user --map-root-user "${clocks[@]}" true 2>/dev/null; then
    unshare --user --map-root-user "${clocks[@]}" "$@"
  else
    kv_say "this kernel gives no time namespace (unshare --time), so the units cannot run on a fresh clock"
    return 1
  fi
}

# kv_display_answers: succeeds when an X server answers at $DISPLAY; else
# prints, on standard output, why not (no DISPLAY, or nothing listening
# there).  Needs nothing the set-up installs: xdpyinfo when it is there,
# else the server's socket (a local display) or its TCP port (host:N, as
# ssh's forwarding sets).
kv_display_answers() {
  local d=${DISPLAY:-} host number
  if [ -z "$d" ]; then
    echo "DISPLAY is not set"
    return 1
  fi
  if command -v xdpyinfo >/dev/null; then
    xdpyinfo >/dev/null 2>&1 && return 0
    echo "no X server answers at DISPLAY=$d"
    return 1
  fi
  host=${d%:*}
  number=${d##*:}
  number=${number%%.*}
  if ! [[ $number =~ ^[0-9]+$ ]]; then
    echo "DISPLAY=$d names no display number"
    return 1
  fi
  case "$host" in
    "" | unix) [ -S "/tmp/.X11-unix/X$number" ] && return 0 ;;
    /*) [ -S "$host:$number" ] && return 0 ;;
    *) timeout 3 bash -c ": >/dev/tcp/$host/$((6000 + number))" 2>/dev/null && return 0 ;;
  esac
  echo "no X server answers at DISPLAY=$d"
  return 1
}
