#!/usr/bin/env bash
# The on-screen widgets through the running viewer: the compass and the
# direction indicator on the screen, the indicator's handle and ring dragged
# with the mouse turning and tilting the view (with the free spin of button
# 3), and the light's handle dragged at its centre and off it with the view
# pitched.  Overlay points are placed on the window with the view's fixed
# screen model: eyes 1,600 units before the screen, the centre of interest
# 500 behind it, the shorter side 1,100 units at the screen.
. "$(dirname "$0")/lib.sh"
kv_use_conf
shot="$KV_TMP/shot"

kv_tcl shot="$shot" <<'TCL'
# Overlay point (x, y, z) to window pixels {x y}, y downwards.
proc toWindow {x y z} {
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    set aspect [expr {double($w) / $h}]
    if {$aspect > 1} {set hw [expr {550.0 * $aspect}]; set hh 550.0} else {set hw 550.0; set hh [expr {550.0 / $aspect}]}
    set depth [expr {2100.0 - $z}]
    set nx [expr {1600.0 * $x / ($hw * $depth)}]
    set ny [expr {1600.0 * $y / ($hh * $depth)}]
    return [list [expr {($nx + 1) * $w / 2.0}] [expr {$h - ($ny + 1) * $h / 2.0}]]
}
# Turned about x by pitch degrees, as the overlay draws it.
proc pitched {x y z pitch} {
    set p [expr {$pitch * acos(-1) / 180.0}]
    return [toWindow $x [expr {$y * cos($p) - $z * sin($p)}] [expr {$y * sin($p) + $z * cos($p)}]]
}
proc px {v} {return [expr {int(round($v))}]}
proc mouse {xy button release} {.glwindow mouse [px [lindex $xy 0]] [px [lindex $xy 1]] 0 $button $release}
proc motion {xy} {.glwindow motion [px [lindex $xy 0]] [px [lindex $xy 1]] 0 0}

kv posable set Window.main p 60
afterRefined 300 {
    snap $shot-compass.png
    set compass [brightFraction $shot-compass.png 340 150 120 100]
    set widgetCompass 0
    redisplay
    afterRefined 300 {
        snap $shot-nocompass.png
        set none [brightFraction $shot-nocompass.png 340 150 120 100]
        check compass-drawn [expr {$compass > $none + 0.01}] "$compass $none"
        set widgetCompass 1
        kv posable set Window.main p 0
        afterRefined 300 drags
    }
}

proc drags {} {
    # The handle sits on the ring at its front, the ring's side is clear of it.
    set handle [toWindow 0 403.6 126.3]
    set ring [toWindow 112.8 403.6 0]
    snap $::shot-indicator.png
    set shown [regionMean $::shot-indicator.png [expr {[px [lindex $handle 0]] - 8}] [expr {[px [lindex $handle 1]] - 4}] 16 8]
    check indicator-drawn [expr {[lindex $shown 0] > 0.3}] $shown

    mouse $handle 1 0
    motion [list [expr {[lindex $handle 0] - 10}] [lindex $handle 1]]
    pause 300
    set turning [pose Window.main h]
    pause 200
    check handle-turns [expr {[pose Window.main h] != $turning && [pose Window.main h] != 0}] "$turning [pose Window.main h]"
    mouse [list [expr {[lindex $handle 0] - 10}] [lindex $handle 1]] 1 1
    set stopped [pose Window.main h]
    pause 200
    check release-stops [expr {[pose Window.main h] == $stopped}] "$stopped [pose Window.main h]"

    mouse $ring 1 0
    motion [list [lindex $ring 0] [expr {[lindex $ring 1] - 20}]]
    pause 200
    mouse [list [lindex $ring 0] [expr {[lindex $ring 1] - 20}]] 1 1
    check ring-tilts [near [pose Window.main p] -10.0 0.001] [pose Window.main p]
    kv posable set Window.main p 0
    pause 300

    # Button 3 during a handle drag leaves the heading turning after release.
    mouse $handle 1 0
    motion [list [expr {[lindex $handle 0] - 10}] [lindex $handle 1]]
    pause 200
    mouse [list [expr {[lindex $handle 0] - 10}] [lindex $handle 1]] 3 0
    mouse [list [expr {[lindex $handle 0] - 10}] [lindex $handle 1]] 3 1
    mouse [list [expr {[lindex $handle 0] - 10}] [lindex $handle 1]] 1 1
    set spun [pose Window.main h]
    pause 200
    check free-spin [expr {[pose Window.main h] != $spun}] "$spun [pose Window.main h]"
    # Picking the indicator again ends the spin.
    mouse $ring 1 0
    mouse $ring 1 1
    set stopped [pose Window.main h]
    pause 200
    check spin-ends [expr {[pose Window.main h] == $stopped}] "$stopped [pose Window.main h]"

    # A press away from every widget is the view's, not the widgets'.
    mouse {700 550} 1 0
    motion {650 550}
    pause 100
    mouse {650 550} 1 1
    check outside-ignored [expr {[pose Window.main h] == $stopped}] [pose Window.main h]

    set ::widgetLighting 1
    kv posable set Window.main hp 0 30
    afterRefined 300 light
}

proc light {} {
    set centre [pitched 400 400 0 30]
    mouse $centre 1 0
    motion $centre
    set d [kv posable get Window.main.Light xyz]
    set t [expr {60.0 * acos(-1) / 180.0}]
    check light-centre [expr {[near [lindex $d 0] 0 0.01] && [near [lindex $d 1] [expr {-0.3 * sin($t)}] 0.01] && [near [lindex $d 2] [expr {0.3 * cos($t)}] 0.01]}] $d
    motion {10 590}
    set d [kv posable get Window.main.Light xyz]
    set h [winfo height .glwindow]
    set r [expr {min([winfo width .glwindow], $h) / 3.0}]
    set a [expr {(10 - [lindex $centre 0]) / $r}]
    set b [expr {(($h - 590) - ($h - [lindex $centre 1])) / $r}]
    check light-off-centre [expr {[near [lindex $d 0] $a 0.02] && [near [lindex $d 1] [expr {$b * cos($t)}] 0.02] && [near [lindex $d 2] [expr {$b * sin($t)}] 0.02]}] "$d / $a $b"
    mouse {10 590} 1 1
    motion $centre
    check light-released [expr {[kv posable get Window.main.Light xyz] eq $d}] [kv posable get Window.main.Light xyz]
    set ::widgetLighting 0
    pause 200
    mouse $centre 1 0
    motion {10 10}
    mouse {10 10} 1 1
    check light-off-unpickable [expr {[kv posable get Window.main.Light xyz] eq $d}] [kv posable get Window.main.Light xyz]
    puts DONE
    exit 0
}
TCL
expect_done 11
finish
