#!/bin/bash
# Drop lines of point sets through the running viewer, seen from the side
# once the view has refined: a set whose file names no drop line hangs a
# line 50 m long below each point, as FRAGILE and ON do; OFF hangs none.
# The set's "dropline" word switches them off (0) and on (1).
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data" "$shots"

# Five yellow points 100 m apart along x at height 0.
for kind in default ON OFF FRAGILE; do
  {
    printf 'BEGIN DATA_POINTS 1.0\nN_RECORDS 5\nXYZ\nCOLOR CONSTANT CODE Y\nSIZE CONSTANT 6\n'
    [ "$kind" = default ] || printf 'DROP_LINE %s\n' "$kind"
    printf 'LOCAL_ORIGIN 0 0 0\n'
    for x in 0 100 200 300 400; do printf '%d 0 0\n' "$x"; done
  } >"$data/$kind.gdp"
done

kv_tcl data="$data" shots="$shots" <<'TCL'
.glwindow bgcolor #000000
set widgetVisible 0
# The fraction of yellow pixels in a 7-pixel-wide strip of the widget
# between world points (x, 0, z0) and (x, 0, z1).
proc yellowBetween {shot x z0 z1} {
    lassign [.glwindow plotPoint world $x 0 $z0] sx top
    lassign [.glwindow plotPoint world $x 0 $z1] sx bottom
    lassign [glOrigin] ox oy
    set h [expr {int($bottom - $top)}]
    set crop 7x${h}+[expr {$ox + int($sx) - 3}]+[expr {$oy + int($top)}]
    return [exec convert $shot -crop $crop +repage -fx {r > 0.5 && g > 0.5 && b < 0.3 ? 1 : 0} -format {%[fx:mean]} info:]
}
# Each step: a file (or a word told to the shown set), and whether lines hang.
set steps {
    {open default 1} {tell 0 0} {tell 1 1}
    {open FRAGILE 1} {open ON 1} {open OFF 0} {tell 1 1}
}
proc next {} {
    if {![llength $::steps]} { puts DONE; exit 0 }
    set ::steps [lassign $::steps step]
    lassign $step ::how ::what ::hangs
    if {$::how eq {open}} {
        kv clearScene
        afterRefined 100 openIt
    } else {
        kv tellObject Object.$::shown dropline $::what
        redisplay
        afterRefined 300 look
    }
}
proc openIt {} {
    set ::shown ${::what}_gdp
    kv openobject $::data/$::what.gdp
    kv posable set Window.main xyzphs 200 0 -25 0 0 4
    afterRefined 300 look
}
proc look {} {
    set name "$::how-$::what"
    snap $::shots/$name.png
    foreach x {0 200 400} {
        set point [yellowBetween $::shots/$name.png $x 3 -3]
        set line [yellowBetween $::shots/$name.png $x -10 -40]
        check $name-point-$x [expr {$point > 0.2}] $point
        if {$::hangs} {
            check $name-line-$x [expr {$line > 0.08}] $line
        } else {
            check $name-no-line-$x [expr {$line == 0}] $line
        }
    }
    next
}
afterRefined 500 next
TCL
expect_checks 42
expect_line DONE
finish
