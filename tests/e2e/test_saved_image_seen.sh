#!/usr/bin/env bash
# File > Save Image through its shortcut (Ctrl+I, the file typed into the
# dialog) saves the demo's view as the screen shows it, site labels and
# all: the PNG matches the screenshot of the view and "kv saveimage" of the
# same view.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
# The number of pixels in which two pictures differ.
proc differing {a b} {
    catch {exec compare -metric AE -fuzz 2% $a $b null:} answer
    return [lindex $answer 0]
}
afterRefined 2500 {
    focus -force .glwindow
    exec xdotool key ctrl+i
    pollSteps {{[dialogUp .__tk_filedialog]} {
        typeInDialog $::shots/saved.png
    }} {{[string match {Saved saved.png*} [.status cget -text]]} {
        afterRefined 300 compareAll
    }}
}
proc compareAll {} {
    set screen [shot screen]
    lassign [glOrigin] ox oy
    exec convert $screen -crop [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy +repage $::shots/seen.png
    kv saveimage $::shots/command.png
    set d [differing $::shots/saved.png $::shots/seen.png]
    check dialog-as-seen [expr {$d < 200}] "$d pixels differ"
    set d [differing $::shots/saved.png $::shots/command.png]
    check dialog-as-command [expr {$d < 200}] "$d pixels differ"
    # The labels are there: white letters the size of the view's labels.
    set white [exec convert $::shots/saved.png -fx {r > 0.85 && g > 0.85 && b > 0.85 ? 1 : 0} -format {%[fx:round(mean * w * h)]} info:]
    check labels-saved [expr {$white > 300}] $white
    puts DONE
    exit 0
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/demo.zeb"
expect_checks 3
expect_line DONE
finish
