#!/usr/bin/env bash
# Installs what is missing, builds the viewer, and opens it.  Without
# arguments it opens the bundled demo scene; arguments (for example -f FILE)
# are passed on.  A leading -j N (or JOBS=N in the environment) bounds the
# build's jobs.  Without an X display it stops at once, saying so, and a
# viewer that cannot open exits non-zero.  Only the viewer is built, and
# only when a source of it is newer than the viewer already built.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
. "$root/scripts/lib.sh"
# A command that fails where no message of ours says why still names itself.
trap 'kv_say "\"$BASH_COMMAND\" failed (exit $?)"' ERR
case "${1:-}" in
  -j) export JOBS=${2:?-j needs a number of jobs}; shift 2 ;;
  -j[0-9]*) export JOBS=${1#-j}; shift ;;
esac
# The viewer opens windows: without a display to open them on, say so now,
# not after a build of a minute.
if ! why=$(kv_display_answers); then
  kv_say "the viewer needs an X display and $why: set DISPLAY to a running X server" \
    "(for example DISPLAY=:0), or run it under a virtual one: xvfb-run -a $0${*:+ $*}"
  exit 1
fi
viewer="$root/build/korvel3d"
stale() {
  [ -x "$viewer" ] || return 0
  [ -n "$(find "$root/CMakeLists.txt" "$root"/{core,helpers,textures,pose,scene,geodata,soundings,remote,shell} \
            -newer "$viewer" -type f -print -quit)" ]
}
if stale; then
  KV_TARGET=korvel3d "$root/scripts/setup.sh" "$root/build" ||
    { kv_say "the set-up failed (its reason is above); the viewer was not opened"; exit 1; }
else
  KV_PACKAGES_ONLY=1 "$root/scripts/setup.sh" ||
    { kv_say "the package check failed (its reason is above); the viewer was not opened"; exit 1; }
fi
export KORVEL3D="$root/ui"
# The demo's data is made by our own scripts on the first run (Debian's own
# python3: the one on PATH may be another): the seafloor from a formula, the
# chart draped over it with its world file, the survey photographs, the
# measuring frame and the curtain under the ship track, and the vehicle
# track with its sites.  Each script writes the files named beside it.
while read -r script files; do
  for f in $files; do
    if [ ! -e "$root/data/$f" ]; then
      /usr/bin/python3 "$root/data/$script" "$root/data" ||
        { kv_say "data/$script failed (its message is above): the demo's $files could not be made"; exit 1; }
      break
    fi
  done
done <<'SCRIPTS'
make_seafloor.py seafloor.gutm seafloor.clut
make_chart.py chart.tif chart.tfw
make_photos.py photos.img
make_survey.py survey.cga depths.cga track.ctn
make_tracks.py track.gdl sites.gdp
SCRIPTS
if [ $# -eq 0 ]; then
  set -- -f "$root/data/demo.zeb"
fi
exec "$root/build/korvel3d" "$@"
