#!/usr/bin/env bash
# Flying the view through the running viewer: a middle-button drag zooms
# (the throttle by default, Shift at the press with no interface bits), the
# view glides towards the pressed scene point, the cursor keys move and turn
# the view, and the view is in continuous change during a drag or a held key
# and not after.
. "$(dirname "$0")/lib.sh"
kv_use_conf
sample="$KV_TEST_DATA/scene/first.sample"

# 1. Zooming with the middle button.  The drag starts once the window is
#    drawn, so that the crossing events of its mapping are past; the throttle's
#    centre line is half the widget's height.
kv_tcl <<'TCL'
proc scale {} {return [lindex [kv posable get Window.main s] 0]}
proc moving {} {return [kv tellObject Window.main continuousChange]}
check menu [expr {[.menubar.options.zoomInterface index end] == 2 && $zoomInterface == 2}]
check idle [expr {[moving] eq {0}}]
afterRefined 500 {
    set c [expr {[winfo height .glwindow] / 2}]
    set s0 [scale]
    .glwindow mouse 200 $c 0 2 0
    check drag-moving [expr {[moving] eq {1}}]
    .glwindow motion 200 [expr {$c - 40}] 0 0
    later 600 {
        set s1 [scale]
        check throttle-up-zooms-in [expr {$s1 > $s0 * 1.2}] "$s0 -> $s1"
        check still-moving [expr {[moving] eq {1}}]
        .glwindow motion 200 [expr {$c + 40}] 0 0
        later 600 {
            set s2 [scale]
            check throttle-down-zooms-out [expr {$s2 < $s1 * 0.8}] "$s1 -> $s2"
            .glwindow mouse 200 [expr {$c + 40}] 0 2 1
            check release-ends [expr {[moving] eq {0}}]
            set s3 [scale]
            later 300 {
                check no-zoom-after-release [expr {[scale] == $s3}] "$s3 -> [scale]"
                # No interface bits: the press zooms, Shift at the press zooms out.
                set zoomInterface 0
                kv posable set Window.main s 1
                .glwindow mouse 200 150 1 2 0
                later 500 {
                    check shift-zooms-out [expr {[scale] < 0.8}] [scale]
                    .glwindow mouse 200 150 0 2 1
                    set s4 [scale]
                    .glwindow mouse 200 150 0 2 0
                    later 500 {
                        check press-zooms-in [expr {[scale] > $s4 * 1.2}] "$s4 -> [scale]"
                        .glwindow mouse 200 150 0 2 1
                        check ended [expr {[moving] eq {0}}]
                        puts DONE
                        exit 0
                    }
                }
            }
        }
    }
}
TCL
expect_done 10

# 2. The glide: holding the button over the scene (the sample's cross at the
#    centre) moves the view towards the point; over empty sky it does not.
kv_tcl sample="$sample" <<'TCL'
kv loadobject $sample
kv posable set Window.main ps 90 40
afterRefined 1500 {
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    set p0 [kv posable get Window.main xyz]
    .glwindow mouse 5 5 0 2 0
    later 400 {
        check sky-no-glide [expr {[kv posable get Window.main xyz] eq $p0}] "$p0 -> [kv posable get Window.main xyz]"
        .glwindow mouse 5 5 0 2 1
        afterRefined 300 {
            .glwindow mouse [expr {$w / 2}] [expr {$h / 2}] 0 2 0
            later 400 {
                set p1 [kv posable get Window.main xyz]
                check glides [expr {$p1 ne $p0}] "$p0 -> $p1"
                check holding-keeps-scale [expr {[lindex [kv posable get Window.main s] 0] == 40.0}]
                .glwindow mouse [expr {$w / 2}] [expr {$h / 2}] 0 2 1
                puts DONE
                exit 0
            }
        }
    }
}
TCL
expect_done 3

# 3. Keys: Up moves the view forward (north at heading 0), Shift+Right turns
#    it right; the view is in continuous change while the key is held.
kv_tcl <<'TCL'
proc moving {} {return [kv tellObject Window.main continuousChange]}
kv posable set Window.main xyzhps 0 0 0 0 0 2
.glwindow keyboard 10 10 0 {} 0 65362
check key-moving [expr {[moving] eq {1}}]
later 500 {
    .glwindow keyboard 10 10 0 {} 1 65362
    check key-ended [expr {[moving] eq {0}}]
    lassign [kv posable get Window.main xyz] x y z
    check up-moves-north [expr {$y > 2.0 && $x == 0 && $z == 0}] "$x $y $z"
    .glwindow keyboard 10 10 1 {} 0 65505
    .glwindow keyboard 10 10 1 {} 0 65363
    later 500 {
        .glwindow keyboard 10 10 1 {} 1 65363
        .glwindow keyboard 10 10 0 {} 1 65505
        lassign [kv posable get Window.main hp] heading pitch
        check shift-right-turns [expr {$heading > 0.2 && $pitch == 0}] "$heading $pitch"
        check turn-keeps-place [expr {[kv posable get Window.main xyz] eq "$x $y $z"}]
        set before [kv posable get Window.main xyz]
        later 200 {
            check still-after-release [expr {[kv posable get Window.main xyz] eq $before}]
            puts DONE
            exit 0
        }
    }
}
TCL
expect_done 6

finish
