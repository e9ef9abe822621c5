#!/usr/bin/env bash
# A picture draped over part of the terrain: the demo seafloor coloured by
# its colour table, then given a magenta chart (made by ImageMagick) that
# covers only its western half.  Outside the chart the terrain keeps the
# colour table's colours, pixel for pixel as before the drape; on the chart
# it is magenta with the table's colour showing through.
. "$(dirname "$0")/lib.sh"
kv_conf "$KV_TMP/ui"
export KORVEL3D="$KV_TMP/ui"
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
# 180 x 300 pixels of 100 m from the grid's north-west corner: x 0 to
# 18 km of its 36 km.
convert -size 180x300 xc:magenta -type truecolor "tiff:$data/chart.tif"
printf '100.0\n0.0\n0.0\n-100.0\n500000.0\n7030000.0\n' >"$data/chart.tfw"
cat >"$data/scene.zeb" <<'ZEB'
textures
seafloor.clut ocean*
chart.tfw chart
objects
seafloor.gutm seafloor
end
ZEB
shots="$KV_TMP/shots"
mkdir -p "$shots"

cat >"$KV_TMP/test.tcl" <<TCL
source [list $KV_ROOT/tests/e2e/lib.tcl]
set data [list $data]
set shots [list $shots]
TCL
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc idOf {list name} {
    foreach entry [$list get 0 end] { if {[lindex $entry 2] eq $name} { return [lindex $entry 0] } }
    return -1
}
proc shot {name} {
    set ::shotDone 0
    afterRefined 1500 [list set ::shotDone 1]
    vwait ::shotDone
    snap $::shots/$name.png
    return $::shots/$name.png
}
# The colour (0..1) of the terrain at x y in a shot.
proc colourAt {file x y} {
    set z [kv tellObject seafloor getat $x $y]
    lassign [.glwindow plotPoint world $x $y $z] sx sy
    return [regionMean $file [expr {int($sx) - 3}] [expr {int($sy) - 3}] 7 7]
}
set points {24000 6000  28000 15000  33000 24000  22000 27000  30000 3000}

kv loadobject [file join $data scene.zeb]
kv posable set Window.main xyzphs 18000 15000 -2500 89 0 0.022
set widgetVisible -1
.glwindow bgcolor #000000
set table [shot table]
.cluted.gl usecustomtexture [idOf .side.objects seafloor] [idOf .side.textures chart.tfw]
set draped [shot draped]
set differ {}
foreach {x y} $points {
    set a [colourAt $table $x $y]
    set b [colourAt $draped $x $y]
    foreach u $a v $b { if {abs($u - $v) > 0.03} { lappend differ "$x,$y: $b not $a"; break } }
}
check outside-keeps-the-table [expr {$differ eq {}}] $differ
foreach {x y} {5000 5000  12000 20000  16000 10000} {
    lassign [colourAt $draped $x $y] r g b
    check "magenta-at-$x,$y" [expr {$r > 0.7 && $b > 0.7 && $g < 0.5}] "$r $g $b"
}
puts DONE
exit 0
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_rc 0
expect_checks 4
expect_line DONE
expect_no_out "bgerror"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
