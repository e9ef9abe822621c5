#!/usr/bin/env bash
# Terrain through the running viewer: the demo seafloor GUTM (made by its
# generator) coloured by height through its colour table, its commands and
# information lines, highres drawing, and a small USGS DEM.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data"
cat >"$data/terrain.zeb" <<'ZEB'
textures
seafloor.clut depths*
objects
seafloor.gutm seafloor default
end
ZEB

# A tiny DEM: 3 profiles of 4 elevations, 1024-byte records, CRLF ends.
python3 - "$data/tiny.dem" <<'PY'
import sys
def d24(v): return ("%24.15E" % v).replace("E", "D")
def i6(v): return "%6d" % v
a = "TERRAIN TEST DEM".ljust(144) + i6(1) + i6(1) + i6(0) + i6(0) + d24(0.0) * 15 + i6(3) + i6(2) + i6(4)
a += d24(-432000) + d24(162000) + d24(-432000) + d24(162009) + d24(-431994) + d24(162009) + d24(-431994) + d24(162000)
a += d24(100) + d24(1200) + d24(0.0) + i6(0) + "%12.6E" % 3 + "%12.6E" % 3 + "%12.6E" % 1 + i6(1) + i6(3)
recs = [a.ljust(1024)]
for p in range(3):
    b = i6(1) + i6(p + 1) + i6(4) + i6(1) + d24(-432000 + 3 * p) + d24(162000) + d24(0) + d24(100) + d24(1200)
    b += "".join(i6(100 + 100 * p + 300 * k) for k in range(4))
    recs.append(b.ljust(1024))
open(sys.argv[1], "w", newline="").write("".join(r + "\r\n" for r in recs))
PY

# Heights the viewer must answer, computed here from the file itself: exact
# node values, and points inside cells interpolated on the cell's two
# triangles (lower-left triangle below the diagonal, upper-right above it),
# each at least a metre from its nearest node's height so that a lookup of
# the nearest node cannot pass.
export KV_HEIGHTS=$(/usr/bin/python3 - "$data/seafloor.gutm" <<'PY'
import sys
lines = open(sys.argv[1]).read().split("\n")
cols, rows = map(int, next(l for l in lines if l.startswith("COLS_ROWS")).split()[1:3])
cell = float(next(l for l in lines if l.startswith("CELLSIZE")).split()[1])
start = next(i for i, l in enumerate(lines) if l.startswith("LOCAL_ORIGIN")) + 1
values = [float(v) for l in lines[start:] for v in l.split()]
H = lambda r, c: values[r * cols + c]
def at(x, y):
    fx, fy = x / cell, y / cell
    ix, iy = int(fx), int(fy)
    tx, ty = fx - ix, fy - iy
    d = (1 - tx) * H(iy + 1, ix) + tx * H(iy, ix + 1)
    if ty < 1 - tx:
        e, w = (1 - tx) * H(iy, ix) + tx * H(iy, ix + 1), ty / (1 - tx)
    else:
        e, w = (1 - tx) * H(iy + 1, ix) + tx * H(iy + 1, ix + 1), (1 - ty) / tx
    return (1 - w) * e + w * d
out = []
for c, r in ((100, 200), (360, 280), (719, 599), (0, 0)):
    out += [c * cell, r * cell, H(r, c)]
# The first four of a fixed walk over the grid, one in each triangle.
picked = 0
for k in range(1, 400):
    c, r = (k * 37) % (cols - 1), (k * 53) % (rows - 1)
    tx, ty = (0.2, 0.3) if k % 2 else (0.7, 0.6)
    x, y = (c + tx) * cell, (r + ty) * cell
    z = at(x, y)
    nearest = H(int(round(y / cell)), int(round(x / cell)))
    if abs(z - nearest) > 1.0:
        out += [x, y, z]
        picked += 1
        if picked == 4:
            break
assert picked == 4
print(" ".join("%.6f" % v for v in out))
PY
)

# A grid whose node block ends early is refused, not padded.
printf 'BEGIN GUTM 1.1\nCOLS_ROWS 3 2\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2 3\n4\n' >"$data/short.gutm"

shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" shots="$shots" <<'TCL'
proc fraction {file expr} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    return [exec convert $file -crop ${w}x${h}+$ox+$oy +repage -fx $expr -format {%[fx:mean]} info:]
}
# The colour at a world point of the terrain, scaled so that its largest
# channel is 1 (the light scales all three alike).
proc hueAt {file x y} {
    set z [kv tellObject seafloor getat $x $y]
    lassign [.glwindow plotPoint world $x $y $z] sx sy
    lassign [regionMean $file [expr {int($sx) - 2}] [expr {int($sy) - 2}] 5 5] r g b
    set m [expr {max($r, $g, $b, 0.001)}]
    return [list [expr {$r / $m}] [expr {$g / $m}] [expr {$b / $m}]]
}
proc sameHue {a b} {
    foreach x $a y $b { if {abs($x - $y) > 0.08} { return 0 } }
    return 1
}
kv loadobject $data/terrain.zeb
kv posable set Window.main xyzphs 18000 14000 -2500 50 20 0.035
.glwindow setHeightExaggeration 3
.glwindow bgcolor #000000
check listed [expr {[.side.objects get 0 end] eq {{0 - seafloor}}}] [.side.objects get 0 end]
foreach {x y want} $::env(KV_HEIGHTS) {
    set z [kv tellObject seafloor getat $x $y]
    check getat-$x-$y [expr {abs($z - $want) < 0.01}] "$z, expected $want"
}
check getat-outside [expr {[kv tellObject seafloor getat -10 14000] eq {-10000000.000000}}] [kv tellObject seafloor getat -10 14000]
check getat-usage [expr {[catch {kv tellObject seafloor getat 1} m] && $m eq {usage: getat <x> <y>}}] $m
check fuse-alone [expr {[catch {kv tellObject seafloor fuse}] == 0 && [catch {kv tellObject seafloor restore}] == 0}]
kv explainobject 0
check info [string match {*Row x Col:  600 x 720*Resolution: 50.00 m*Area:*sq.km*} [.side.info get 1.0 end]] [.side.info get 1.0 end]
afterRefined 2500 {
    snap $shots/terrain.png
    set blue [fraction $shots/terrain.png {(b>r+0.25)?1:0}]
    set warm [fraction $shots/terrain.png {(r>0.55&&g>0.55&&b<0.6)?1:0}]
    set lit [fraction $shots/terrain.png {(r+g+b>0.15)?1:0}]
    check drawn [expr {$lit > 0.3}] $lit
    check deep-blue [expr {$blue > 0.15}] $blue
    check shallow-warm [expr {$warm > 0.003}] $warm
    # The shelf at world height -625 takes the table's entry -500 (235 220 120),
    # the plain at -3480 the entry -3200 (40 110 200).
    set shelf [hueAt $shots/terrain.png 1000 22000]
    set plain [hueAt $shots/terrain.png 20000 8000]
    check shelf-colour [sameHue $shelf {1.0 0.936 0.511}] $shelf
    check plain-colour [sameHue $plain {0.2 0.55 1.0}] $plain
    kv tellObject seafloor highres on
    afterRefined 2500 {
        snap $shots/highres.png
        set lit2 [fraction $shots/highres.png {(r+g+b>0.15)?1:0}]
        check highres-drawn [expr {$lit2 > 0.3}] $lit2
        kv tellObject seafloor highres off
        kv loadobject $data/tiny.dem
        check dem-listed [expr {[lindex [.side.objects get 0 end] end] eq {1 - tiny_dem}}] [.side.objects get 0 end]
        check dem-ext [expr {[kv getobjext 1] eq {dem}}] [kv getobjext 1]
        catch {kv loadobject $data/short.gutm}
        check short-refused [expr {[llength [.side.objects get 0 end]] == 2}] [.side.objects get 0 end]
        # A sub-window zoomed in four times plans its own footprint: with the
        # centre of interest on the seafloor it shows the terrain too.
        kv posable set Window.main xyzphs 18000 14000 900 50 20 0.035
        .glwindow createSubwindow
        update
        afterRefined 2500 {
            snap $shots/sub.png
            set w $toglPath(sub0)
            set geometry [winfo width $w]x[winfo height $w]+[winfo rootx $w]+[winfo rooty $w]
            set lit3 [exec convert $shots/sub.png -crop $geometry +repage -fx {(r+g+b>0.15)?1:0} -format {%[fx:mean]} info:]
            check subwindow-drawn [expr {$lit3 > 0.3}] $lit3
            # Coloured by the colour table too: the widget shares the main
            # window's textures.
            set blue3 [exec convert $shots/sub.png -crop $geometry +repage -fx {(b>r+0.25)?1:0} -format {%[fx:mean]} info:]
            check subwindow-coloured [expr {$blue3 > 0.15}] $blue3
            puts DONE
            exit 0
        }
    }
}
TCL
expect_checks 24
expect_line DONE
expect_out "Loading seafloor.gutm ... "
expect_out "Calculating normals...Done."
expect_out "Allocating 3 x 4 array."
expect_err_line "The node data of short.gutm end after 4 values, before the grid of 3 x 2 nodes is full"
cp "$shots/terrain.png" "${KV_BUILD:-$KV_TMP}/terrain_gutm.png" 2>/dev/null || true
finish
