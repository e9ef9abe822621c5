#!/usr/bin/env bash
# The demo driven with the real pointer: xdotool sends X motion and button
# events, which reach the view through Tk's event loop as a user's do.  A
# middle-button drag upwards zooms in while the button is held, and a
# button-1 drag of the direction indicator's handle turns the heading while
# it is held: both need the motion to arrive during the drag, which a second
# idle loop (started by the scene file's script) starved.  Then, with an
# animator keeping the view redrawing on every tick, a script's update and
# the screenshot helper still return.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
shot="$KV_TMP/shot"

kv_tcl shot="$shot" -- -f "$data/demo.zeb" <<'TCL'
proc moving {} { return [kv tellObject Window.main continuousChange] }
# The widget point {x y} on the screen.
proc onScreen {xy} {
    lassign [glOrigin] ox oy
    return [list [expr {$ox + int(round([lindex $xy 0]))}] [expr {$oy + int(round([lindex $xy 1]))}]]
}
# xdotool runs beside the viewer, as a user's hand would: nothing here
# waits for it, and Tk reads its events from the X server.
proc xdo {args} { exec xdotool {*}$args & }
# The indicator's handle, with the view level: the overlay's fixed screen
# model (eyes 1,600 units before the screen, the shorter side 1,100 units).
proc handle {} {
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    set aspect [expr {double($w) / $h}]
    if {$aspect > 1} {set hw [expr {550.0 * $aspect}]; set hh 550.0} else {set hw 550.0; set hh [expr {550.0 / $aspect}]}
    set depth [expr {2100.0 - 126.3}]
    set ny [expr {1600.0 * 403.6 / ($hh * $depth)}]
    return [list [expr {$w / 2.0}] [expr {$h - ($ny + 1) * $h / 2.0}]]
}

afterRefined 2500 {
    # Button 2 held, the pointer moved up from the press: the throttle zooms in.
    set ::s0 [pose Window.main s]
    lassign [onScreen [list [expr {[winfo width .glwindow] / 2}] [expr {[winfo height .glwindow] / 2}]]] x y
    xdo mousemove $x $y mousedown 2 mousemove $x [expr {$y - 10}] mousemove $x [expr {$y - 20}] mousemove $x [expr {$y - 30}]
    whenTrue {[pose Window.main s] > 2 * $::s0} {
        set held [pose Window.main s]
        check zoom-while-held [expr {$held > 2 * $::s0}] "$::s0 -> $held"
        xdo mouseup 2
        whenTrue {[moving] == 0} {
            check zoom-released [expr {[moving] == 0}]
            kv posable set Window.main xyzphs 18000 14000 900 0 20 0.028
            afterRefined 300 headingDrag
        }
    }
}

# Button 1 on the handle, then sideways: the heading turns while held, at a
# rate that follows the pointer's distance from the press; back at the press
# point it stops, still held.  Once the view turns it redraws on every tick,
# which is when a second idle loop kept the later motion from arriving.
proc headingDrag {} {
    set ::h0 [pose Window.main h]
    lassign [onScreen [handle]] ::hx ::hy
    xdo mousemove $::hx $::hy mousedown 1 mousemove [expr {$::hx - 5}] $::hy mousemove [expr {$::hx - 10}] $::hy
    whenTrue {abs([pose Window.main h] - $::h0) > 1.0} {
        set turned [pose Window.main h]
        check heading-while-held [expr {abs($turned - $::h0) > 1.0}] "$::h0 -> $turned"
        xdo mousemove [expr {$::hx - 5}] $::hy mousemove $::hx $::hy
        set ::last [pose Window.main h]
        steady {
            check heading-stops-while-held [expr {$::steady}] "$::h0 -> $::last"
            xdo mouseup 1
            whenTrue {[moving] == 0} {
                check heading-released [expr {[moving] == 0}]
                animated
            }
        }
    }
}
# Runs script once the heading stayed the same over 300 ms (::steady 1), or
# after 20 s (::steady 0).
proc steady {script {deadline {}}} {
    if {$deadline eq {}} { set deadline [expr {[clock milliseconds] + 20000}] }
    after 300 [list steadyPoll $script $deadline]
}
proc steadyPoll {script deadline} {
    set h [pose Window.main h]
    set ::steady [expr {$h == $::last}]
    set ::last $h
    if {$::steady || [clock milliseconds] > $deadline} {
        after 0 $script
        return
    }
    after 300 [list steadyPoll $script $deadline]
}

# An animator holds the view in continuous change: every tick redraws.
proc animated {} {
    kv posable create .Posable far
    kv posable set far xyz 60000 14000 900
    kv animator create .Animator slow ImitatingAnimator Window.main far
    kv tellObject .Animator.slow speed 0.001
    whenTrue {[moving] == 1} {
        check animating [expr {[moving] == 1}]
        update
        puts UPDATE-RETURNED
        snap $::shot-animated.png
        puts SNAP-RETURNED
        kv animator delete slow
        puts DONE
        exit 0
    }
}
TCL
expect_rc 0
expect_checks 6
expect_line UPDATE-RETURNED
expect_line SNAP-RETURNED
expect_line DONE
expect_no_out "bgerror"
finish
