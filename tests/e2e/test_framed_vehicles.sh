#!/usr/bin/env bash
# Framing the view on a vehicle shows the vehicle, not a 100 m cube round
# it: a Hugin (10 m long) alone in the scene, framed with the F key, fills
# a good part of the view with its orange; the same for a ship turned east
# (its grey hull across the view) through the window's frame command.
. "$(dirname "$0")/lib.sh"
kv_use_conf
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl_file shots="$shots" <<'TCL'
# The fraction of the main view's pixels that pass a colour test (an
# ImageMagick fx expression of u.r, u.g, u.b in 0..1).
proc fraction {file test} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    return [exec convert $file -crop ${w}x${h}+$ox+$oy +repage -fx "($test) ? 1 : 0" -format {%[fx:mean]} info:]
}
proc hideFollowers {} {
    foreach s [array names ::toglPath sub*] {catch {wm withdraw [winfo toplevel $::toglPath($s)]}}
}
proc idOf {name} {
    foreach row [.side.objects get 0 end] {
        lassign [entryFields $row] id n
        if {$n eq $name} {return $id}
    }
}

kv newobject Hugin auv 500000 6000000 -40
pause 300
hideFollowers
focus -force .glwindow
lassign [glOrigin] ox oy
exec xdotool mousemove --sync [expr {$ox + 200}] [expr {$oy + 200}]
exec xdotool key F
afterRefined 300 {
    snap $shots/hugin.png
    set f [fraction $shots/hugin.png {u.r > 0.3 && u.g < 0.5 * u.r && u.b < 0.3 * u.r}]
    check hugin-fills [expr {$f > 0.02}] $f
    clearAll
    kv newobject Ship boat 500000 6000000 0
    # Under way east: it turns along its track.
    kv posable set Object.boat xyz 0 0 0
    kv posable set Object.boat xyz 10 0 0
    pause 300
    hideFollowers
    .glwindow frame [idOf boat]
    afterRefined 300 {
        snap $shots/ship.png
        set f [fraction $shots/ship.png {abs(u.r - u.g) < 0.06 && abs(u.g - u.b) < 0.06 && u.r > 0.15 && u.r < 0.75}]
        check ship-fills [expr {$f > 0.05}] $f
        set ::done 1
    }
}
vwait ::done
puts DONE
exit 0
TCL
expect_done 2
expect_no_out "bgerror"
finish
