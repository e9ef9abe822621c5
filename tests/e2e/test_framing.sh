#!/usr/bin/env bash
# A file opened by itself comes up framed: a GUTM terrain opened with -f is
# on screen whole, from the south (its north-east peak top right), with the
# background round it, and that is the home view too.  The Frame key brings
# the framed view back after the view was moved, and so does View > Frame;
# the Frame entry of an object's menu frames that object alone; File >
# Load's command frames a file loaded into an empty scene.  Scenes whose
# scripts set the view keep it, and "kv loadobject" keeps the view as it
# always did.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"

# A 6 km x 4 km slope with a peak 1200 m high near its north-east corner, a
# small plateau 20 km east of it, and a colour table that paints the slope
# blue, the peak red and the plateau green.
/usr/bin/python3 - "$data" <<'PY'
import math, sys
def grid(path, cols, rows, origin, height):
    with open(path, "w") as out:
        out.write("BEGIN GUTM 1.1\nCOLS_ROWS %d %d\nCELLSIZE 50\nSHAPE FULLGRID\n" % (cols, rows))
        out.write("LOCAL_ORIGIN %.1f %.1f -1500.0\n" % origin)
        for r in range(rows):
            out.write(" ".join("%.1f" % height(c * 50.0, r * 50.0) for c in range(cols)) + "\n")
peak = lambda x, y: 300 + 0.05 * x + 1200 * math.exp(-((x - 5000) ** 2 + (y - 3000) ** 2) / (2 * 350.0 ** 2))
grid(sys.argv[1] + "/peak.gutm", 121, 81, (400000.0, 5000000.0), peak)
grid(sys.argv[1] + "/plateau.gutm", 21, 21, (420000.0, 5001000.0), lambda x, y: 2500.0)
with open(sys.argv[1] + "/peak.clut", "w") as out:
    out.write("clut1.0\n-1400 40 60 230 255\n-700 40 60 230 255\n-650 240 30 30 255\n300 240 30 30 255\n"
              "350 30 230 30 255\n2000 30 230 30 255\ndone\n")
PY
printf 'textures\nobjects\npeak.gutm peak\nend\nviewed.tcl\n' >"$data/viewed.zeb"
echo 'kv posable set Window.main xyzphs 1000 500 700 10 30 0.5' >"$data/viewed.tcl"
printf 'textures\nobjects\npeak.gutm peak\nend\n' >"$data/plain.zeb"
shots="$KV_TMP/shots"
mkdir -p "$shots"

# What both runs share: the view, its comparison, boxes of colour in a
# screenshot, steps run once the view has refined, and a real key press.
cat >"$KV_TMP/common.tcl" <<'TCL'
set widgetVisible -1
proc view {{cls C}} { return [kv posable get Window.main ${cls}xyzphs] }
proc sameView {a b} {
    if {[llength $a] != 6 || [llength $b] != 6} { return 0 }
    foreach x $a y $b { if {abs($x - $y) > 1e-3 * (1.0 + abs($y))} { return 0 } }
    return 1
}
# The box {x0 y0 x1 y1} (widget pixels) of the pixels of a screenshot that
# fx finds: all that is not the black background, or one colour.
proc pixelBox {file fx} {
    lassign [glOrigin] ox oy
    set crop [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy
    set box [exec convert $file -crop $crop +repage -fx $fx -format {%@} info:]
    if {![regexp {(\d+)x(\d+)\+(\d+)\+(\d+)} $box -> w h x y]} { return {0 0 0 0} }
    return [list $x $y [expr {$x + $w}] [expr {$y + $h}]]
}
set anything {r + g + b > 0.1 ? 1 : 0}
set red {r > 0.6 && g < 0.3 && b < 0.3 ? 1 : 0}
set green {g > 0.6 && r < 0.3 && b < 0.3 ? 1 : 0}
# Runs the steps one after the other, each once the view has refined.
proc steps {args} {
    if {[llength $args] == 0} { puts DONE; exit 0 }
    afterRefined 300 [list runStep {*}$args]
}
# A step that answers "wait" goes on by itself.
proc runStep {first args} { if {[$first] ne "wait"} { steps {*}$args } }
proc pressKey {key} {
    focus -force .glwindow
    update
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + 20}] [expr {$oy + 20}] key $key
}
TCL

kv_tcl KV_TMP="$KV_TMP" data="$data" shots="$shots" -- -f "$data/peak.gutm" <<'TCL'
source $KV_TMP/common.tcl
proc opened {} {
    set ::framed [view]
    puts "framed $::framed"
    lassign $::framed x y z p hd s
    check heading [expr {abs($hd) < 1e-6}] $::framed
    check pitch [expr {$p >= 30 && $p <= 45}] $::framed
    check home [sameView [view H] $::framed] [view H]
    kv loadobject $::data/peak.clut
    .cluted.gl defaulttexture [lindex [.side.textures get end] 0]
}
proc whole {} {
    snap $::shots/framed.png
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    lassign [pixelBox $::shots/framed.png $::anything] x0 y0 x1 y1
    lassign [pixelBox $::shots/framed.png $::red] r0 s0 r1 s1
    puts "terrain $x0 $y0 $x1 $y1 of $w x $h, peak $r0 $s0 $r1 $s1"
    # Whole and near the sides, with background all round.
    check margins [expr {$x0 >= 0.02 * $w && $y0 >= 0.02 * $h && $x1 <= 0.98 * $w && $y1 <= 0.98 * $h}]
    check fills [expr {$x1 - $x0 >= 0.7 * $w || $y1 - $y0 >= 0.7 * $h}]
    # From the south: the north-east peak is top right.
    check north-east [expr {$r0 + $r1 > $x0 + $x1 && $s0 + $s1 < $y0 + $y1}]
    # Moved away, the Frame key brings the framed view back.
    .glwindow frame
    set ::framed [view]
    kv posable set Window.main xyzphs -5000 9000 3000 80 135 2.5
    pressKey F
}
proc keyed {} {
    check frame-key [sameView [view] $::framed] [view]
    kv posable set Window.main xyzphs 0 0 0 0 0 1
    .menubar.view invoke Frame
    check frame-menu [sameView [view] $::framed] [view]
    kv loadobject $::data/plateau.gutm
    pressKey F
}
# The object menu's Frame: a button-3 click on the green plateau posts its
# menu, a click on the entry frames the plateau alone.
proc menuClick {} {
    set ::scene [view]
    snap $::shots/scene.png
    lassign [pixelBox $::shots/scene.png $::green] g0 h0 g1 h1
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + ($g0 + $g1) / 2}] [expr {$oy + ($h0 + $h1) / 2}] click 3
    after 300 menuEntry
    return wait
}
proc menuEntry {} {
    set m $::objectMenus(Gutm)
    if {![winfo ismapped $m]} { check object-menu 0 {no menu posted}; steps; return }
    set y [expr {[winfo rooty $m] + [$m yposition Frame] + 5}]
    exec xdotool mousemove [expr {[winfo rootx $m] + 20}] $y click 1
    steps objectFramed cleared loadIntoEmpty viewedScene plainScene loadKeeps
}
proc objectFramed {} {
    set mine [view]
    .glwindow frame [lindex [objectRow 1] 0]
    check object-menu [sameView $mine [view]] "$mine / [view]"
    check object-alone [expr {![sameView $mine $::scene]}] $mine
    kv clearScene
}
proc cleared {} {
    check cleared [expr {[.side.objects size] == 0}] [.side.objects size]
    kv posable set Window.main xyzphs 1 2 3 4 5 6
    kv openobject $::data/peak.gutm
    check load-frames [sameView [view] $::framed] [view]
    kv clearScene
}
proc loadIntoEmpty {} {
    kv posable set Window.main xyzphs 1 2 3 4 5 6
    kv loadobject $::data/peak.gutm
    check loadobject-keeps [sameView [view] {1 2 3 4 5 6}] [view]
    kv clearScene
}
proc viewedScene {} {
    kv openobject $::data/viewed.zeb
    check scene-view-kept [sameView [view] {1000 500 700 10 30 0.5}] [view]
    kv clearScene
}
proc plainScene {} {
    kv posable set Window.main xyzphs 1 2 3 4 5 6
    kv openobject $::data/plain.zeb
    check plain-scene-framed [sameView [view] $::framed] [view]
}
proc loadKeeps {} {
    # Into a scene that has objects, nothing is framed.
    kv posable set Window.main xyzphs 1 2 3 4 5 6
    kv openobject $::data/plateau.gutm
    check second-file-keeps [sameView [view] {1 2 3 4 5 6}] [view]
}
afterRefined 1500 {steps opened whole keyed menuClick}

TCL
expect_checks 16
expect_line DONE
cp "$shots/framed.png" "${KV_BUILD:-$KV_TMP}/framed.png" 2>/dev/null || true

# A scene whose script sets the view keeps it when opened with -f.
kv_tcl KV_TMP="$KV_TMP" -- -f "$data/viewed.zeb" <<'TCL'
source $KV_TMP/common.tcl
afterRefined 1000 {
    check f-scene-view-kept [sameView [view] {1000 500 700 10 30 0.5}] [view]
    puts DONE
    exit 0
}
TCL
expect_checks 1
expect_line DONE
finish
