#!/usr/bin/env bash
# Options > Side-by-side Stereo, ticked with the pointer as a user does,
# shows the two eyes at once (no 's' needed), and the status line says so;
# the tick taken off again gives one picture across the window.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
set widgetVisible -1
.glwindow bgcolor #000000
# The widget's picture cut from a screenshot.
proc widgetShot {name} {
    set file [shot $name-screen]
    lassign [glOrigin] ox oy
    exec convert $file -crop [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy +repage $::shots/$name.png
    return $::shots/$name.png
}
# How far apart the picture's left and right halves are (RMSE, 0 ... 1).
proc halvesApart {file} {
    set w [expr {[exec identify -format %w $file] / 2}]
    set h [exec identify -format %h $file]
    exec convert $file -crop ${w}x${h}+0+0 +repage $file.left.png
    exec convert $file -crop ${w}x${h}+$w+0 +repage $file.right.png
    catch {exec compare -metric RMSE $file.left.png $file.right.png null:} answer
    regexp {\(([0-9.e-]+)\)} $answer -> d
    return $d
}
after 1500 {
    set mono [halvesApart [widgetShot mono]]
    check menu-found [xmenu Options {Side-by-side Stereo}]
    waitFor {expr {$::ssstereoflag == 1}}
    set stereo [halvesApart [widgetShot stereo]]
    # Two pictures of one scene, an eye each, differ by parallax only.
    check two-eyes-at-one-tick [expr {$stereo < 0.5 * $mono}] "$stereo / $mono"
    check says-stereo [expr {[.status cget -text] eq {Stereo on: side by side}}] [.status cget -text]
    check menu-found-again [xmenu Options {Side-by-side Stereo}]
    waitFor {expr {$::ssstereoflag == -1}}
    set again [halvesApart [widgetShot again]]
    check mono-again [expr {$again > 0.5 * $mono && $::stereoflag == -1}] "$again / $mono, stereoflag $::stereoflag"
    puts DONE
    exit 0
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/seafloor.gutm"
expect_checks 5
expect_line DONE
finish
