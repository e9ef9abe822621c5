#!/usr/bin/env bash
# Two views as the user opens them.  The overview, opened from the window's
# menu (button 3 on empty space), shows the whole scene round the main
# view's centre, filling its window, not a speck in the middle.  Frame, in
# the menu of a ruler post planted by a click, shows the post, seen from
# above it, with the seafloor round it: not a blank screen from under it.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null

kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
# The box that the grid's corners make on the screen of window w, in pixels.
proc screenBox {w} {
    set xs {}; set ys {}
    # The grid spans 36 km by 30 km from the scene origin, its heights
    # between about -4 and -0.6 km (scene z 500 to 3900).
    foreach x {0 36000} {
        foreach y {0 30000} {
            foreach z {500 3900} {
                lassign [$w plotPoint world $x $y $z] px py
                lappend xs $px; lappend ys $py
            }
        }
    }
    return [list [tcl::mathfunc::min {*}$xs] [tcl::mathfunc::min {*}$ys] [tcl::mathfunc::max {*}$xs] [tcl::mathfunc::max {*}$ys]]
}
kv openobject $data/seafloor.gutm
afterRefined 500 {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    focus -force .glwindow
    # Button 3 on the background in the lower corner: the window's menu.
    exec xdotool mousemove --sync [expr {$ox + 8}] [expr {$oy + $h - 8}] click 3
    pollSteps {{[winfo exists .subtoglmenumain] && [winfo ismapped .subtoglmenumain]} {
        set m .subtoglmenumain
        set y [expr {[$m yposition [$m index Overview]] + 5}]
        exec xdotool mousemove --sync [expr {[winfo rootx $m] + 20}] [expr {[winfo rooty $m] + $y}] click 1
    }} {{[info exists ::toglPath(sub0)] && [winfo ismapped $::toglPath(sub0)]} {
        afterRefined 500 {set ::overviewDrawn 1}
    }} {{[info exists ::overviewDrawn]} {
        set v $::toglPath(sub0)
        set vw [winfo width $v]; set vh [winfo height $v]
        lassign [screenBox $v] x0 y0 x1 y1
        check overview-down [expr {[pose Window.sub0 p] eq {90.000000}}] [pose Window.sub0 p]
        check overview-whole [expr {$x0 >= -1 && $y0 >= -1 && $x1 <= $vw + 1 && $y1 <= $vh + 1}] "$x0 $y0 $x1 $y1 in $vw x $vh"
        # It fills the window one way at least (a speck of 40 pixels did not).
        check overview-fills [expr {($x1 - $x0) > 0.6 * $vw || ($y1 - $y0) > 0.6 * $vh}] "$x0 $y0 $x1 $y1 in $vw x $vh"
        set shot [shot overview]
        # The seafloor is drawn over the middle of the overview.
        set bright [exec convert $shot -crop 40x40+[expr {[winfo rootx $v] + $vw / 2 - 20}]+[expr {[winfo rooty $v] + $vh / 2 - 20}] +repage -colorspace Gray -format {%[fx:mean]} info:]
        check overview-drawn [expr {$bright > 0.15}] $bright
        destroy [winfo toplevel $v]
    }} {{[llength [.glwindow plotPoint screen [expr {[winfo width .glwindow] / 2}] [expr {[winfo height .glwindow] / 2}] -1]] == 3} {
        # A ruler post where the user presses on the seafloor (once the
        # main view has drawn it again after the overview), then Frame
        # on it.
        lassign [glOrigin] ox oy
        set w [winfo width .glwindow]
        set h [winfo height .glwindow]
        focus -force .glwindow
        exec xdotool mousemove --sync [expr {$ox + $w / 2}] [expr {$oy + $h / 2}]
        set ::pressed [.glwindow plotPoint screen [expr {$w / 2}] [expr {$h / 2}] -1]
        exec xdotool key r
        exec xdotool click 1
    }} {{[llength [.side.objects get 0 end]] == 2} {
        afterRefined 300 {set ::planted 1}
    }} {{[info exists ::planted]} {
        # Button 3 on the post where it stands above the seafloor, half way
        # up to the sea surface: its menu, and Frame in it.
        lassign $::pressed px py pz
        lassign [.glwindow plotPoint world $px $py [expr {($pz + 4500) / 2}]] sx sy
        exec xdotool mousemove --sync [expr {$ox + round($sx)}] [expr {$oy + round($sy)}] click 3
    }} {{[winfo exists .popupRulerPost] && [winfo ismapped .popupRulerPost]} {
        set m .popupRulerPost
        set y [expr {[$m yposition [$m index Frame]] + 5}]
        exec xdotool mousemove --sync [expr {[winfo rootx $m] + 20}] [expr {[winfo rooty $m] + $y}] click 1
        afterRefined 800 {set ::framed 1}
    }} {{[info exists ::framed]} {
        set shot [shot post]
        lassign [kv posable get Window.main xyzp] x y z p
        # The post's upper end is the sea surface, scene z 4500; its foot
        # the seafloor at the press.
        check post-view-above [expr {$z > 1000 && $p > 0}] "$x $y $z pitch $p"
        lassign [.glwindow plotPoint world $x $y 4500] px py
        check post-on-screen [expr {$px > 0 && $px < $w && $py > 0 && $py < $h}] "$px $py"
        # Not blank: the seafloor round the post shows in the picture.
        set bright [exec convert $shot -crop ${w}x${h}+$ox+$oy +repage -colorspace Gray -threshold 10% -format {%[fx:mean]} info:]
        check post-not-blank [expr {$bright > 0.2}] $bright
        puts DONE
        exit 0
    }}
}
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 7
expect_no_out "bgerror"
finish
