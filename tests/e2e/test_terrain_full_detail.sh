#!/usr/bin/env bash
# Full detail at the pixel step looks as full detail at every node did: a
# GeoTIFF grid of 2400 x 2400 nodes (several nodes to each pixel of the
# window), written by gdal_translate, is opened by the viewer twice at the
# same view, once drawing every node (KV_TERRAIN_EVERY_NODE=1, the drawing
# before the pixel step) and once at the pixel step; the two settled
# pictures match at 1:1 (fewer than 0.15 % of the pixels differ by more
# than a tenth of the range, and the mean difference is below 0.15 %) and
# both show the terrain.  Nodes twice the pixel step apart (cells of up to
# two pixels) already fail these bounds.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data" "$shots"
command -v gdal_translate >/dev/null || { echo "SKIP: gdal-bin missing"; exit 77; }

# Ridges and valleys from kilometres down to a few cells, so that detail
# finer than a pixel exists to be lost.
/usr/bin/python3 - "$data/dense.bin" <<'PY'
import sys
import numpy as np
n = 2400
c = np.arange(n, dtype=np.float64) * 10.0
x, y = np.meshgrid(c, c[::-1])
z = (800.0 + 0.02 * x + 300.0 * np.sin(x / 2100.0) * np.cos(y / 1700.0)
     + 40.0 * np.sin(x / 230.0 + y / 410.0) + 6.0 * np.sin(x / 37.0) * np.cos(y / 53.0))
z.astype("<f4").tofile(sys.argv[1])
PY
cat >"$data/dense.hdr" <<'HDR'
ENVI
samples = 2400
lines = 2400
bands = 1
header offset = 0
file type = ENVI Standard
data type = 4
interleave = bsq
byte order = 0
HDR
gdal_translate -q -a_srs EPSG:32618 -a_ullr 400000 4524000 424000 4500000 "$data/dense.bin" "$data/dense.tif" ||
  echo "gdal_translate failed"
rm -f "$data/dense.bin" "$data/dense.hdr"

# One settled picture of the grid, the widget's pixels only, into $1.
picture() {
  kv_tcl data="$data" out="$1" <<'TCL'
kv loadobject $data/dense.tif
.glwindow bgcolor #000000
kv posable set Window.main xyzphs 12000 10000 1500 50 10 0.035
afterRefined 2500 {
    snap $out.full.png
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    exec convert $out.full.png -crop ${w}x${h}+$ox+$oy +repage $out
    file delete $out.full.png
    set lit [exec convert $out -fx {(r+g+b>0.15)?1:0} -format {%[fx:mean]} info:]
    check drawn [expr {$lit > 0.12}] $lit
    puts DONE
    exit 0
}
TCL
  expect_checks 1
  expect_line DONE
}
KV_TERRAIN_EVERY_NODE=1 picture "$shots/every.png"
picture "$shots/pixel.png"

# Pixels whose colour differs by more than a tenth of the range, and the
# mean difference, of the two pictures as they are and blurred by a pixel.
read -r differ mean blurred < <(/usr/bin/python3 - "$shots/every.png" "$shots/pixel.png" <<'PY'
import subprocess, sys
import numpy as np
def load(path):
    w, h = map(int, subprocess.check_output(["identify", "-format", "%w %h", path]).split())
    raw = subprocess.check_output(["convert", path, "-depth", "8", "rgb:-"])
    return np.frombuffer(raw, np.uint8).reshape(h, w, 3).astype(np.float64) / 255.0
a, b = load(sys.argv[1]), load(sys.argv[2])
d = np.abs(a - b).max(axis=2)
def blur(p):
    q = np.pad(p, ((1, 1), (1, 1), (0, 0)), mode="edge")
    return sum(q[i:i + p.shape[0], j:j + p.shape[1]] for i in range(3) for j in range(3)) / 9.0
print("%.5f %.5f %.5f" % ((d > 0.1).mean(), np.abs(a - b).mean(), np.abs(blur(a) - blur(b)).mean()))
PY
)
checks=$((checks + 1))
echo "pixels differing by more than a tenth: $differ; mean difference $mean; blurred by a pixel $blurred"
if ! awk -v d="$differ" -v m="$mean" -v b="$blurred" 'BEGIN { exit !(d < 0.0015 && m < 0.0015 && b < 0.001) }'; then
  echo "FAIL: full detail at the pixel step differs from every node's ($differ of the pixels, mean $mean, blurred $blurred)"
  failures=$((failures + 1))
fi
finish
