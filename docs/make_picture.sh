#!/usr/bin/env bash
# Remakes the README's picture: the demo scene as the viewer draws it, saved
# by the viewer itself (kv saveimage) once the picture is refined, then
# made small with ImageMagick (a palette of 256 colours).
#
#     docs/make_picture.sh [OUT.png]      (default docs/demo.png)
#
# Uses the viewer built in build/ (or KV_BIN), the demo's generators under
# data/ writing into a folder of its own, and the display in DISPLAY, or a
# private Xvfb when none is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
KV_SCRIPT=make_picture.sh
. "$root/scripts/lib.sh"
out=$(realpath -m "${1:-$root/docs/demo.png}")
viewer=${KV_BIN:-$root/build/korvel3d}
[ -x "$viewer" ] || { kv_say "no viewer at $viewer: build it first (scripts/setup.sh build)"; exit 1; }
work=$(mktemp -d)
trap 'kv_stop_xvfb; rm -rf "$work"' EXIT
if [ -z "${DISPLAY:-}" ]; then
  kv_start_xvfb "$work"
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
for script in make_seafloor make_chart make_photos make_survey make_tracks; do
  /usr/bin/python3 "$root/data/$script.py" "$work" >/dev/null
done
cp "$root/data/demo.zeb" "$root/data/demo_view.tcl" "$root/data/seafloor.grid" "$root/data/seafloor.lat" "$work/"
# The picture is saved once the progressive pass has refined it (no
# refinement holds the high-resolution mutex then), or after 60 s.
cd "$work"
KORVEL3D="$root/ui" "$viewer" -f "$work/demo.zeb" >"$work/viewer.log" 2>&1 <<TCL || true
proc bgerror {message} {puts stderr "bgerror: \$message"}
proc saveWhenRefined {deadline} {
    if {[info exists ::highResMutexHolder] && \$::highResMutexHolder != 0 && [clock milliseconds] < \$deadline} {
        after 200 [list saveWhenRefined \$deadline]
        return
    }
    update
    if {[catch {kv saveimage [list $work/shot.png]} message]} {puts stderr "saveimage: \$message"; exit 1}
    exit 0
}
after 3000 [list saveWhenRefined [expr {[clock milliseconds] + 60000}]]
TCL
if [ ! -s "$work/shot.png" ]; then
  kv_say "the viewer saved no picture: $(tail -n 5 "$work/viewer.log" | tr '\n' ' ')"
  exit 1
fi
convert "$work/shot.png" -colors 256 -strip "PNG8:$out.tmp"
mv "$out.tmp" "$out"
echo "$out: $(identify -format '%w x %h' "$out"), $(stat -c %s "$out") bytes"
