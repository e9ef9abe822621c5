#!/usr/bin/env bash
# A Control whose release the view never saw (Ctrl+O pressed in the view,
# Control let go while the file dialog had the keys) does not make the next
# plain Up fly at Control's rate: held the same way, Up moves as far as
# before the dialog, where Control+Up moves many times as far.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc position {} { lrange [kv posable get Window.main xyz] 0 2 }
proc apart {a b} { expr {sqrt(([lindex $a 0] - [lindex $b 0]) ** 2 + ([lindex $a 1] - [lindex $b 1]) ** 2 + ([lindex $a 2] - [lindex $b 2]) ** 2)} }
# Holds Up (with the given modifiers) until the view has moved, then lets
# go; answers how far the view went.
proc flight {{modifiers {}}} {
    kv posable set Window.main xyz 15000 15000 3000
    update
    set from [position]
    foreach m $modifiers { exec xdotool keydown $m }
    exec xdotool keydown Up
    waitFor {expr {[apart [position] $::flightFrom] > 0}}
    exec xdotool keyup Up
    foreach m $modifiers { exec xdotool keyup $m }
    # Until the release has come through: the view stands still.
    set last [position]
    while 1 {
        pause 150
        if {[position] eq $last} break
        set last [position]
    }
    return [apart $last $from]
}
afterRefined 1500 {
    kv posable set Window.main ps 0 0.03
    focus -force .glwindow
    xclick .glwindow 400 300
    set ::flightFrom {15000 15000 3000}
    set plain [flight]
    set fast [flight Control_L]
    check control-is-fast [expr {$fast > 5 * $plain}] "$fast / $plain"
    exec xdotool keydown Control_L key o
    pollSteps {{[dialogUp .__tk_filedialog]} {
        exec xdotool keyup Control_L
        exec xdotool key Escape
    }} {{![winfo exists .__tk_filedialog] || ![winfo ismapped .__tk_filedialog]} {
        focus -force .glwindow
        set after [flight]
        check plain-after-dialog [expr {$after < 5 * $::plain}] "$after / $::plain"
        puts DONE
        exit 0
    }}
    set ::plain $plain
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/seafloor.gutm"
expect_checks 2
expect_line DONE
finish
