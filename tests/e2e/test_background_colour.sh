#!/usr/bin/env bash
# The background colour a script sets is on the screen after the next idle
# passes, without any other redraw asked for: over a refined scene, and
# again when it changes a second time.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
kv_tcl data="$data" shots="$KV_TMP" <<'TCL'
proc pixelAt {file x y} {
    lassign [glOrigin] ox oy
    return [exec convert $file -crop 1x1+[expr {$ox + $x}]+[expr {$oy + $y}] +repage -format {%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]} info:]
}
proc corners {file} {
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    set seen {}
    foreach {x y} [list 3 3 [expr {$w / 4}] 3 3 [expr {$h - 4}] [expr {$w - 4}] [expr {$h - 4}]] {
        lappend seen [pixelAt $file $x $y]
    }
    return $seen
}
kv loadobject $data/seafloor.gutm
afterRefined 500 {
    .glwindow bgcolor #ff8000
    # Idle passes only: nothing else asks for a redraw.
    afterRefined 500 {
        snap $shots/orange.png
        set seen [corners $shots/orange.png]
        check orange [expr {$seen eq [lrepeat 4 {255 128 0}]}] $seen
        check terrain-still-drawn [expr {[pixelAt $shots/orange.png [expr {[winfo width .glwindow] / 2}] [expr {[winfo height .glwindow] / 2}]] ne {255 128 0}}]
        .glwindow bgcolor #2040c0
        afterRefined 500 {
            snap $shots/blue.png
            set seen [corners $shots/blue.png]
            check blue [expr {$seen eq [lrepeat 4 {32 64 192}]}] $seen
            puts DONE
            exit 0
        }
    }
}
TCL
expect_done 3
finish
