#!/usr/bin/env bash
# The survey objects over the demo seafloor in the running viewer: the
# coordinate grid and the curtain of the demo (made by their generator), a
# point cloud, a triangle strip and a tube.  Each one changes the picture
# where it stands; a picked marker's text reaches the information panel as
# data; a curtain refuses to be saved and keeps its file.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data"
python3 "$KV_ROOT/data/make_survey.py" "$data"
cat >"$data/scene.zeb" <<'ZEB'
textures
seafloor.clut depths*
objects
seafloor.gutm seafloor default
end
ZEB
origin="500000 7000000 -4500"
cat >"$data/buoys.point" <<POINTS
BEGIN MARKERS 1.0
COUNT 2
XYZDCT
ORIGIN $origin
18000 14000 3200 900 Red "Buoy [exit 3] \$x {"
24000 17000 3200 900 G "second buoy"
POINTS
cat >"$data/ribbon.strip" <<STRIP
ribbon
1
$origin
10000 10000 3000 26000 12000 3600
7
10000 10000 3000 10000 12000 3600 16000 10000 3000 16000 12000 3600 22000 10000 3000 22000 12000 3600 26000 11000 3300
STRIP
{
  printf 'BEGIN TUBE 1.0\nN_RECORDS 12\nDIA 250\nXYZ 1\nCOLOR 1 0.3 0.1 0.2 1 0.3\nLOCAL_ORIGIN %s\n' "$origin"
  for i in $(seq 0 11); do echo "$((8000 + 1800 * i)) $((20000 - 500 * i)) 3300 $((i % 2))"; done
} >"$data/path.tube"
cp "$data/track.ctn" "$data/track.kept"

shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl KV_ROOT="$KV_ROOT" data="$data" shots="$shots" <<'TCL'
# The fraction of the widget's pixels that differ between two shots.
proc changed {a b} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    set g ${w}x${h}+$ox+$oy
    catch {exec compare -metric AE -fuzz 8% $a\[$g\] $b\[$g\] null:} n
    return [expr {double([lindex $n 0]) / ($w * $h)}]
}
set ::ids {}
rename addobj ui_addobj
proc addobj {entry} { lappend ::ids [lindex $entry 0]; ui_addobj $entry }
kv loadobject $data/scene.zeb
foreach f {survey.cga track.ctn buoys.point ribbon.strip path.tube} { kv loadobject $data/$f }
source $KV_ROOT/data/demo_view.tcl
check listed [expr {[llength [.side.objects get 0 end]] == 6}] [.side.objects get 0 end]
check types [expr {[lsearch [kv getObjectTypes] CoordinateGrid] >= 0 && [lsearch [kv getObjectExtensions] ctn] >= 0}] [kv getObjectTypes]
set names {seafloor survey track buoys ribbon path}
proc shotEach {i} {
    if {$i >= 6} { after 0 finishUp; return }
    afterRefined 1500 [list shotWith $i [lindex $::ids $i]]
}
proc shotWith {i id} {
    snap $::shots/with$i.png
    kv hideobject $id
    afterRefined 1500 [list shotWithout $i $id]
}
proc shotWithout {i id} {
    snap $::shots/without$i.png
    set f [changed $::shots/with$i.png $::shots/without$i.png]
    check drawn-[lindex $::names $i] [expr {$f > 0.002}] $f
    kv showobject $id
    shotEach [expr {$i + 1}]
}
proc finishUp {} {
    # Button 1 on the first buoy's cone: its text shows, not run as a script.
    lassign [.glwindow plotPoint world 18000 14000 3200] sx sy
    set x [expr {int($sx)}]
    set y [expr {int($sy) - 2}]
    .glwindow mouse $x $y 0 1 0
    .glwindow mouse $x $y 0 1 1
    after 300 {
        set info [.side.info get 1.0 end]
        check picked-text [string match {Buoy \[exit 3\] $x \{*--- Generic Info:---*Type:*Points*} $info] $info
        kv saveobject [lindex $::ids 2] $::data/track.ctn
        puts DONE
        exit 0
    }
}
afterRefined 2500 {shotEach 0}
TCL
expect_done 9
expect_out "Creating panels..."
expect_out "  data type RGB, 640 columns, depth interval =  25"
expect_err_line "A Curtain cannot be saved: track.ctn is left as it was."
checks=$((checks + 1))
cmp -s "$data/track.ctn" "$data/track.kept" || { echo "FAIL: the curtain file changed"; failures=$((failures + 1)); }
expect_no_out "bgerror"
for i in 0 1 2 3 4 5; do cp "$shots/with$i.png" "${KV_BUILD:-$KV_TMP}/data_objects_$i.png" 2>/dev/null || true; done
finish
