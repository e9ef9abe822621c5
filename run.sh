#!/usr/bin/env bash
# Installs what is missing, builds, and opens the viewer.  Without arguments
# it opens the bundled demo scene; arguments (for example -f FILE) are passed on.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" "$root/build"
export KORVEL3D="$root/ui"
# The demo seafloor is made from a formula, once (Debian's own python3: the
# one on PATH may be another).
if [ ! -f "$root/data/seafloor.gutm" ] || [ ! -f "$root/data/seafloor.clut" ]; then
  /usr/bin/python3 "$root/data/make_seafloor.py" "$root/data"
fi
# So is the chart draped over it, with its world file.
if [ ! -f "$root/data/chart.tif" ] || [ ! -f "$root/data/chart.tfw" ]; then
  /usr/bin/python3 "$root/data/make_chart.py" "$root/data"
fi
# And the survey photographs standing along a track over it.
if [ ! -f "$root/data/photos.img" ]; then
  /usr/bin/python3 "$root/data/make_photos.py" "$root/data"
fi
# ... and so are its measuring frame and the curtain under the ship track,
if [ ! -f "$root/data/survey.cga" ] || [ ! -f "$root/data/track.ctn" ]; then
  python3 "$root/data/make_survey.py" "$root/data"
fi
# ... and the survey track and the sites over it, from the same formula.
if [ ! -f "$root/data/track.gdl" ] || [ ! -f "$root/data/sites.gdp" ]; then
  python3 "$root/data/make_tracks.py" "$root/data"
fi
if [ $# -eq 0 ]; then
  set -- -f "$root/data/demo.zeb"
fi
exec "$root/build/korvel3d" "$@"
