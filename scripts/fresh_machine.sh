#!/usr/bin/env bash
# What a new user does on a new machine, proved: makes a minimal Debian 12
# root with debootstrap in a temporary folder, copies the tree into it as git
# has it at HEAD (no build folders, no generated data), and runs ./run.sh
# there as root, with the display of an Xvfb started here and one line of Tcl
# on its standard input that says whether the demo's window (.glwindow) is
# mapped and exits.  Exits 0 only when the demo opened.  Every mount is
# undone and the root removed whatever happens; nothing is kept between runs.
# Needs root (debootstrap, chroot, mount); installs Debian's debootstrap
# when it is missing.
#   JOBS=N                  the build's jobs inside (default: every core)
#   KV_FRESH_MIRROR=URI     the Debian mirror (default: the first one the
#                           machine's own apt sources name for bookworm)
#   KV_FRESH_TIMEOUT=S      the longest run.sh may take (default 900 s)
#   KV_FRESH_KEEP=1         keep the root (unmounted) and name it at the end
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/.." && pwd)
. "$here/lib.sh"
trap 'kv_say "\"$BASH_COMMAND\" failed (exit $?)"' ERR

if [ "$(id -u)" -ne 0 ]; then
  kv_say "debootstrap, chroot and mount need root: run as root or through sudo"
  exit 1
fi
# The machine that proves the set-up may itself be new: debootstrap is
# installed as any other package the project needs is.
if ! command -v debootstrap >/dev/null; then
  kv_install_packages debootstrap ||
    { kv_say "debootstrap is missing and could not be installed (the reason is above)"; exit 1; }
fi

# apt_mirror: the first URI the machine's apt sources give for bookworm's
# main component, deb822 .sources files first, then sources.list.
apt_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      { types = uris = suites = comps = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) types = " " substr($i, 7) " "
          else if ($i ~ /^URIs:/) uris = substr($i, 6)
          else if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
          else if ($i ~ /^Components:/) comps = " " substr($i, 12) " "
        }
        gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites); gsub(/[ \t]+/, " ", comps)
        split(uris, u, " ")
        if (types ~ / deb / && suites ~ / bookworm / && comps ~ / main / && u[1] != "") { print u[1]; exit }
      }' "$f"
  done
  if [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while (i <= NF && $i !~ /\]$/) i++; if ($2 ~ /^\[/) i++
                       if ($(i + 1) == "bookworm") { for (j = i + 2; j <= NF; j++) if ($j == "main") { print $i; exit } } }' \
      /etc/apt/sources.list
  fi
}
mirror=${KV_FRESH_MIRROR:-$(apt_mirror | head -n1)}
if [ -z "$mirror" ]; then
  kv_say "the machine's apt sources name no mirror for bookworm main: set KV_FRESH_MIRROR to one"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-fresh.XXXXXX")
chmod 755 "$work"
new="$work/root"
mounted=()  # what is mounted inside the root, in order

# cleanup: ends what still runs inside the root, undoes every mount (last
# first), and removes the root unless a mount could not be undone.
cleanup() {
  local rc=$? pid m busy=0 killed=0
  trap - ERR
  for pid in /proc/[0-9]*; do
    if [ "$(readlink "$pid/root" 2>/dev/null)" = "$new" ]; then
      kill -9 "${pid#/proc/}" 2>/dev/null && killed=1
    fi
  done
  [ "$killed" -eq 0 ] || sleep 1
  for ((m = ${#mounted[@]} - 1; m >= 0; m--)); do
    umount "${mounted[m]}" 2>/dev/null || umount -l "${mounted[m]}" 2>/dev/null ||
      { kv_say "could not unmount ${mounted[m]}"; busy=1; }
  done
  kv_stop_xvfb
  if grep -q " $new/" /proc/mounts; then busy=1; fi
  if [ "$busy" -ne 0 ]; then
    kv_say "something is still mounted inside $work: it is left in place"
  elif [ "${KV_FRESH_KEEP:-0}" = 1 ]; then
    echo "The root is kept in $new"
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$rc"
}
trap cleanup EXIT

# step TEXT: prints the step and the seconds since the start.
start=$SECONDS
step() { echo "== fresh machine, $((SECONDS - start)) s: $*"; }

step "a minimal Debian 12 root from $mirror"
if ! debootstrap --variant=minbase bookworm "$new" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 20 "$work/debootstrap.log" >&2
  kv_say "debootstrap failed (the end of its log is above): is $mirror reachable?"
  exit 1
fi
cp /etc/resolv.conf "$new/etc/resolv.conf"

step "a clean copy of the tree at HEAD"
mkdir -p "$new/root/korvel3d"
if ! git -C "$tree" archive --format=tar HEAD | tar -x -C "$new/root/korvel3d"; then
  kv_say "git archive of $tree failed: the stage copies the tree as git has it at HEAD"
  exit 1
fi

# mount_in SOURCE TARGET ARGS...: mounts inside the root and notes it.
mount_in() {
  local target="$new$2"
  mkdir -p "$target"
  mount "${@:3}" "$1" "$target"
  mounted+=("$target")
}
mount_in proc /proc -t proc
mount_in sysfs /sys -t sysfs
mount_in /dev /dev --bind
kv_start_xvfb "$work" || exit 1
# The X socket folder, so the display started here serves windows inside.
mount_in /tmp/.X11-unix /tmp/.X11-unix --bind
mount -o remount,bind,ro "$new/tmp/.X11-unix"

step "./run.sh inside, as root, on display $DISPLAY"
# One line: wait (at most a minute) for the main window, say whether it is
# mapped, and exit.
tcl='proc kvFresh {n} { if {([winfo exists .glwindow] && [winfo ismapped .glwindow]) || $n <= 0} { puts "glwindow mapped: [expr {[winfo exists .glwindow] && [winfo ismapped .glwindow]}]"; exit 0 }; after 200 [list kvFresh [expr {$n - 1}]] }; kvFresh 300'
# What apt says package by package is left out of what is shown.
rc=0
printf '%s\n' "$tcl" | timeout -k 10 "${KV_FRESH_TIMEOUT:-900}" \
  chroot "$new" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM=dumb LANG=C.UTF-8 DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    MESA_SHADER_CACHE_DISABLE=true JOBS="${JOBS:-$(nproc)}" \
    /bin/bash -c 'cd /root/korvel3d && ./run.sh' 2>&1 | tee "$work/run.log" |
  grep --line-buffered -v -E '^(Get:[0-9]|Preparing to unpack|Unpacking|Setting up|Selecting previously|Processing triggers|\(Reading database)' ||
  rc=$?
step "run.sh ended (exit $rc)"
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
  kv_say "./run.sh did not end within ${KV_FRESH_TIMEOUT:-900} s"
  exit 1
fi
if ! grep -qx 'glwindow mapped: 1' "$work/run.log"; then
  kv_say "the demo did not open on the fresh machine (./run.sh exit $rc; its output is above)"
  exit 1
fi
step "the demo opened"
