#!/usr/bin/env bash
# Site names stay on the screen, and in a saved image, after a press of }
# (the view is refined again once the key is let go).
. "$(dirname "$0")/lib.sh"
kv_use_conf
cat >"$KV_TMP/sites.gdp" <<'GDP'
BEGIN DATA_POINTS 1.0
N_RECORDS 2
N_COLUMNS 6
XYZ
COLOR CODE 4
GLYPH COLUMN 5
SIZE COLUMNS K 30
TEXT COLUMN 6
DROP_LINE OFF
LOCAL_ORIGIN 0 0 0
-300 200 0 R CON North_Site
200 -200 0 G SPH South_Site
GDP
xdotool mousemove 400 300
kv_tcl sites="$KV_TMP/sites.gdp" dir="$KV_TMP" <<'TCL'
# The grey to white pixels of a label's box, right of the site at (x, y, z).
proc labelPixels {file x y z {origin {}}} {
    lassign [.glwindow plotPoint world $x $y $z] sx sy
    if {$origin eq {}} {set origin [glOrigin]}
    lassign $origin ox oy
    set geometry 130x24+[expr {$ox + round($sx)}]+[expr {$oy + round($sy) - 14}]
    return [exec convert $file -crop $geometry +repage -fx {r > 0.25 && g > 0.25 && b > 0.25 ? 1 : 0} -format {%[fx:int(mean*w*h+0.5)]} info:]
}
proc labels {file {origin {}}} {
    return [list [labelPixels $file -300 200 0 $origin] [labelPixels $file 200 -200 0 $origin]]
}
proc shown {counts} {return [expr {[lindex $counts 0] > 20 && [lindex $counts 1] > 20}]}
kv loadobject $sites
kv posable set Window.main xyzphs 0 0 0 90 0 0.8
# The widgets would cover the labels' boxes.
set widgetVisible -1
afterRefined 500 {
    snap $dir/before.png
    set before [labels $dir/before.png]
    check labels-before [shown $before] $before
    exec xdotool keydown shift keydown bracketright
    after 150 {
        exec xdotool keyup shift keyup bracketright
        afterRefined 1000 {
            snap $dir/after.png
            set after [labels $dir/after.png]
            check labels-after-brace [shown $after] $after
            kv saveimage $dir/saved.png
            set saved [labels $dir/saved.png {0 0}]
            check labels-saved-after-brace [shown $saved] $saved
            puts DONE
            exit 0
        }
    }
}
TCL
expect_done 3
finish
