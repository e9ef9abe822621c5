#!/usr/bin/env bash
# Side-by-side stereo switched on in a running viewer, from a timer after
# the first frames, draws the two eyes at once, each in its half of the
# window, without anything else asking for a redraw; "kv saveimage" then
# saves the two halves as the screen shows them; switched off again the
# view is one picture across the window.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
shots="$KV_TMP/shots"
mkdir -p "$data" "$shots"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null

kv_tcl shots="$shots" -- -f "$data/seafloor.gutm" <<'TCL'
set widgetVisible -1
.glwindow bgcolor #000000
# The widget's picture in a screenshot, cut from the display.
proc widgetShot {name} {
    snap $::shots/$name-screen.png
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    exec convert $::shots/$name-screen.png -crop ${w}x${h}+$ox+$oy +repage $::shots/$name.png
    return $::shots/$name.png
}
# How far apart the left and right halves of a picture are (RMSE, 0 ... 1).
proc halvesApart {file} {
    set w [expr {[exec identify -format %w $file] / 2}]
    set h [exec identify -format %h $file]
    exec convert $file -crop ${w}x${h}+0+0 +repage $file.left.png
    exec convert $file -crop ${w}x${h}+$w+0 +repage $file.right.png
    return [difference $file.left.png $file.right.png]
}
proc difference {a b} {
    catch {exec compare -metric RMSE $a $b null:} answer
    regexp {\(([0-9.e-]+)\)} $answer -> d
    return $d
}
# The lit box {x0 x1} of a picture (columns with anything but background).
proc litColumns {file} {
    set box [exec convert $file -fx {r + g + b > 0.3 ? 1 : 0} -format {%@} info:]
    regexp {(\d+)x(\d+)\+(\d+)\+(\d+)} $box -> w h x y
    return [list $x [expr {$x + $w}]]
}
proc mono {} {
    set shot [widgetShot mono]
    set ::monoApart [halvesApart $shot]
    set w [winfo width .glwindow]
    lassign [litColumns $shot] x0 x1
    puts "mono: halves $::monoApart apart, lit $x0 .. $x1 of $w"
    check mono-across [expr {$x0 < 0.4 * $w && $x1 > 0.6 * $w}] "$x0 $x1"
    # From a timer, long after the first frame; nothing else redraws.
    after 10 {set ::ssstereoflag 1; set ::stereoflag 1}
    afterRefined 500 sideBySide
}
proc sideBySide {} {
    set shot [widgetShot stereo]
    set apart [halvesApart $shot]
    set w [winfo width .glwindow]
    lassign [litColumns $shot.left.png] l0 l1
    lassign [litColumns $shot.right.png] r0 r1
    puts "side by side: halves $apart apart, left eye $l0 .. $l1, right eye $r0 .. $r1 of [expr {$w / 2}]"
    # Two pictures of the same scene, one an eye each (they differ by the
    # eyes' parallax only), each within its half.
    check two-eyes [expr {$apart < 0.5 * $::monoApart}] "$apart / $::monoApart"
    check eyes-fill-halves [expr {$l1 - $l0 > 0.6 * $w / 2 && $r1 - $r0 > 0.6 * $w / 2}] "$l0 $l1 $r0 $r1"
    set code [catch {kv saveimage $::shots/saved.png} m]
    check saveimage [expr {$code == 0 && [file exists $::shots/saved.png]}] "$code <$m>"
    if {[file exists $::shots/saved.png]} {
        check saved-size [expr {[exec identify -format %wx%h $::shots/saved.png] eq "${w}x[winfo height .glwindow]"}] \
            [exec identify -format %wx%h $::shots/saved.png]
        set d [difference $::shots/saved.png $shot]
        puts "saved picture $d from the screen"
        check saved-as-shown [expr {$d < 0.02}] $d
    }
    after 10 {set ::stereoflag -1}
    afterRefined 500 monoAgain
}
proc monoAgain {} {
    set shot [widgetShot again]
    set apart [halvesApart $shot]
    check mono-again [expr {abs($apart - $::monoApart) < 0.02}] "$apart / $::monoApart"
    puts DONE
    exit 0
}
afterRefined 1500 mono
TCL
expect_done 7
expect_no_out "bgerror"
finish
