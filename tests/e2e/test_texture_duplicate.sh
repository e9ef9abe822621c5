#!/usr/bin/env bash
# The demo's colour table loaded again through File > Load (Ctrl+O, its
# path typed into the dialog), under the name the scene file gave the first
# copy, is called a duplicate in the status line (and Help > Messages) as it
# adds a second row of the same file; loaded a third time it is refused, in
# the status line and the dialog's box, and no third row comes.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc rowsOf {file} { llength [lsearch -all -glob [.side.textures get 0 end] "* - $file"] }
afterRefined 1500 {
    check one-row-first [expr {[rowsOf seafloor.clut] == 1}] [.side.textures get 0 end]
    focus -force .glwindow
    exec xdotool key ctrl+o
    pollSteps {{[dialogUp .__tk_filedialog]} {
        typeInDialog $::data/seafloor.clut
    }} {{[rowsOf seafloor.clut] == 2} {
        check called-duplicate [string match "Warning: $::data/seafloor.clut: *\"ocean\"*duplicate*" [.status cget -text]] [.status cget -text]
        check kept [string match {*duplicate*} [lindex $::messageList end 2]] [lindex $::messageList end]
        focus -force .glwindow
        exec xdotool key ctrl+o
    }} {{[dialogUp .__tk_filedialog]} {
        typeInDialog $::data/seafloor.clut
    }} {{[string match *__tk__messagebox* [focus]]} {
        check refused [string match "Load failed: $::data/seafloor.clut: *loaded already*" [.status cget -text]] [.status cget -text]
        exec xdotool key Return
    }} {{![string match *__tk__messagebox* [focus]]} {
        check two-rows [expr {[rowsOf seafloor.clut] == 2}] [.side.textures get 0 end]
        puts DONE
        exit 0
    }}
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/demo.zeb"
expect_checks 5
expect_line DONE
finish
