#!/usr/bin/env bash
# A picture draped over part of the terrain: the demo seafloor coloured by
# its colour table, then given a magenta chart (made by ImageMagick) that
# covers only its western half.  Outside the chart the terrain keeps the
# colour table's colours, pixel for pixel as before the drape; on the chart
# it is magenta with the table's colour showing through.
. "$(dirname "$0")/lib.sh"
kv_use_conf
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

kv_tcl_file data="$data" shots="$shots" <<'TCL'
proc idOf {list name} {
    foreach entry [$list get 0 end] { if {[lindex $entry 2] eq $name} { return [lindex $entry 0] } }
    return -1
}
# The colour (0..1) of the terrain at x y in a shot.
proc terrainColour {file x y} {
    return [colourAt $file $x $y [kv tellObject seafloor getat $x $y] 3]
}
proc coloursAt {file} {
    set colours {}
    foreach {x y} $::points { lappend colours [terrainColour $file $x $y] }
    return $colours
}
# A shot once the terrain has refined and two shots in a row agree at the
# points: on a loaded machine refinement can still be going on when the
# refining flag first drops.
proc shot {name} {
    set file $::shots/$name.png
    set previous {}
    for {set try 0} {$try < 10} {incr try} {
        set ::shotDone 0
        afterRefined 1500 [list set ::shotDone 1]
        vwait ::shotDone
        snap $file
        set colours [coloursAt $file]
        if {$previous ne {} && [same $colours $previous]} break
        set previous $colours
    }
    return $file
}
proc same {a b} {
    foreach u [concat {*}$a] v [concat {*}$b] { if {abs($u - $v) > 0.005} { return 0 } }
    return 1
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
    set a [terrainColour $table $x $y]
    set b [terrainColour $draped $x $y]
    foreach u $a v $b { if {abs($u - $v) > 0.03} { lappend differ "$x,$y: $b not $a"; break } }
}
check outside-keeps-the-table [expr {$differ eq {}}] $differ
foreach {x y} {5000 5000  12000 20000  16000 10000} {
    lassign [terrainColour $draped $x $y] r g b
    check "magenta-at-$x,$y" [expr {$r > 0.7 && $b > 0.7 && $g < 0.5}] "$r $g $b"
}
puts DONE
exit 0
TCL
expect_done 4
expect_no_out "bgerror"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
