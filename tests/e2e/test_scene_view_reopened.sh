#!/usr/bin/env bash
# A scene saved with its view opens with that view after File > Clear
# Scene and File > Load, all through the keys and the menu, even where the
# saved view is the home view the cleared window went back to.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc view {} { return [kv posable get Window.main xyzphrs] }
proc sameView {a b} {
    foreach x $a y $b { if {abs($x - $y) > 0.01} {return 0} }
    return 1
}
afterRefined 2000 {
    set ::saved [view]
    focus -force .glwindow
    exec xdotool key ctrl+s
    pollSteps {{[dialogUp .__tk_filedialog]} {
        typeInDialog $::shots/my.zeb
    }} {{[string match {Saved my.zeb*} [.status cget -text]]} {
        check menu [xmenu File {Clear Scene}]
    }} {{[.side.objects size] == 0} {
        focus -force .glwindow
        exec xdotool key ctrl+o
    }} {{[dialogUp .__tk_filedialog]} {
        typeInDialog $::shots/my.zeb
    }} {{[.side.objects size] == 7} {
        afterRefined 300 {set ::settled 1}
    }} {{[info exists ::settled]} {
        check reopened [expr {[.side.objects size] == 7}] [.side.objects get 0 end]
        check view-kept [sameView [view] $::saved] "[view] / $::saved"
        puts DONE
        exit 0
    }}
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/demo.zeb"
expect_checks 3
expect_line DONE
finish
