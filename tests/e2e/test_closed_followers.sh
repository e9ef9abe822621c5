#!/usr/bin/env bash
# Where a following sub-window covered the main view, the view shows the
# current scene once the window closes, whether its object went or the
# user closed it: the view moved and its background changed while it was
# covered, and after the close the covered part of a screenshot matches the
# same part after a fresh full redraw, not the sub-window's last picture.
# Two paths redraw it (the widget's own redraw when the X server uncovers
# it, and the full redraw the parent owes a closed sub-window); a window
# closed beside the view, which uncovers nothing, leans on the second: the
# view must stop showing where that window looked.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
/usr/bin/python3 "$KV_ROOT/data/make_tracks.py" "$data"
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl_file data="$data" shots="$shots" <<'TCL'
proc subs {} {return [lsort [array names ::toglPath sub*]]}
proc idOf {name} {
    foreach row [.side.objects get 0 end] {
        lassign [entryFields $row] id n
        if {$n eq $name} {return $id}
    }
}
# The pixels of the region {x y w h} of the root window that differ between
# two shots by more than a tenth of the range.
proc differing {a b region} {
    lassign $region x y w h
    set crop "${w}x${h}+$x+$y"
    catch {exec compare -metric AE -fuzz 10% $a\[$crop\] $b\[$crop\] null: 2>@1} said
    # compare exits 1 when they differ: the count leads what it said.
    if {![regexp {^[0-9]+} $said count]} {return "compare: $said"}
    return $count
}
# The part of the main view a sub-window's top-level covers, on the root window.
proc covered {top} {
    lassign [glOrigin] ox oy
    set x0 [expr {max($ox, [winfo rootx $top])}]
    set y0 [expr {max($oy, [winfo rooty $top])}]
    set x1 [expr {min($ox + [winfo width .glwindow], [winfo rootx $top] + [winfo width $top])}]
    set y1 [expr {min($oy + [winfo height .glwindow], [winfo rooty $top] + [winfo height $top])}]
    return [list $x0 $y0 [expr {$x1 - $x0}] [expr {$y1 - $y0}]]
}

kv loadobject $data/track.gdl
kv posable set Window.main xyzphs 18000 14000 -2500 90 0 0.035
# The object goes, the user closes the window, or the object goes while
# its window stands beside the main one (no part of the view is uncovered
# then, but the view still shows where the window looked, and must not).
set ::cases {object user aside}
proc nextCase {} {
    if {![llength $::cases]} {
        puts DONE
        exit 0
    }
    set ::how [lindex $::cases 0]
    set ::cases [lrange $::cases 1 end]
    .glwindow bgcolor #000000
    set ::before [subs]
    kv newobject Hugin auv_$::how 18000 14000 -40
    whenTrue {[llength [subs]] > [llength $::before]} {
        set ::sub [lindex [lmap s [subs] {if {$s in $::before} continue; set s}] 0]
        set ::top [winfo toplevel $::toglPath($::sub)]
        if {$::how eq "aside"} {
            wm geometry $::top +880+700
            update
            lassign [glOrigin] ox oy
            set ::region [list $ox $oy [winfo width .glwindow] [winfo height .glwindow]]
        } else {
            set ::region [covered $::top]
        }
        # While it covers the view, the view moves and its background changes.
        kv posable offset Window.main y 3000
        .glwindow bgcolor #203040
        afterRefined 300 {
            snap $::shots/$::how-open.png
            if {$::how eq "user"} {
                destroy $::top
            } else {
                kv deleteobject [idOf auv_$::how]
            }
            afterRefined 500 {
                snap $::shots/$::how-closed.png
                # The same colour again: every window redraws in full.
                .glwindow bgcolor #203040
                afterRefined 300 {
                    snap $::shots/$::how-fresh.png
                    set r $::region
                    check $::how-region [expr {[lindex $r 2] > 100 && [lindex $r 3] > 100}] $r
                    set stale [differing $::shots/$::how-open.png $::shots/$::how-fresh.png $r]
                    set wrong [differing $::shots/$::how-closed.png $::shots/$::how-fresh.png $r]
                    puts "DIFF $::how stale $stale wrong $wrong"
                    # The sub-window's picture differs from the view's there,
                    # so an old frame left on the screen would be seen.
                    check $::how-detectable [expr {$stale > 500}] $stale
                    check $::how-current [expr {$wrong < 50}] "$wrong pixels differ"
                    if {$::how eq "user"} {kv deleteobject [idOf auv_$::how]}
                    nextCase
                }
            }
        }
    }
}
nextCase
vwait forever
TCL
expect_done 9
expect_no_out "bgerror"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
