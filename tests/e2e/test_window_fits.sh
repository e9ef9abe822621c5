#!/usr/bin/env bash
# The main window with the demo fits a 1024 x 768 screen, the position
# readout and the Objects buttons on it; made as small as 640 x 480 it still
# shows every Objects button whole, and Delete clicked there deletes; a long
# warning shows whole in the status line, not cut by the position readout.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
# Whether widget w shows whole inside the main window's w x h pixels.
proc wholeInside {w width height} {
    update idletasks
    set x0 [expr {[winfo rootx $w] - [winfo rootx .]}]
    set y0 [expr {[winfo rooty $w] - [winfo rooty .]}]
    return [expr {[winfo ismapped $w] && $x0 >= 0 && $y0 >= 0 && $x0 + [winfo width $w] <= $width &&
                  $y0 + [winfo height $w] <= $height && [winfo width $w] >= [winfo reqwidth $w] &&
                  [winfo height $w] >= [winfo reqheight $w]}]
}
proc where {w} { return "[winfo rootx $w],[winfo rooty $w] [winfo width $w]x[winfo height $w] (wants [winfo reqwidth $w]x[winfo reqheight $w])" }
afterRefined 1500 {
    # The menubar's height comes on top of the window's on X11.
    set menu [winfo height [lindex [postedMenus] 0]]
    set w [winfo width .]
    set h [expr {[winfo height .] + $menu}]
    check fits-1024x768 [expr {$w <= 1024 && $h <= 768}] "${w}x$h"
    foreach b {.viewstatus .side.buttons.delete .side.buttons.explain} {
        check on-screen-$b [wholeInside $b 1024 768] [where $b]
    }
    check readout-whole [expr {[font measure [.viewstatus cget -font] [.viewstatus cget -text]] <= [winfo width .viewstatus]}] [.viewstatus cget -text]
    wm geometry . 640x480
    waitFor {expr {[winfo width .] == 640 && [winfo height .] == 480}}
    foreach b {explain hide show delete} {
        check small-$b [wholeInside .side.buttons.$b 640 480] [where .side.buttons.$b]
    }
    # A long warning: every word of it shows, over as many lines as it takes.
    set words {}
    for {set i 1} {$i <= 30} {incr i} {lappend words word$i}
    warned [list "far.tif: [join $words { }]"]
    update idletasks
    set wrap [.status cget -wraplength]
    check warning-wraps [expr {$wrap > 0 && $wrap <= [winfo width .status]}] "wrap $wrap, width [winfo width .status]"
    check warning-whole [expr {[winfo height .status] >= [winfo reqheight .status] && [winfo reqheight .status] > 2 * [font metrics [.status cget -font] -linespace]}] [where .status]
    # Delete, clicked where the small window shows it, deletes the
    # selected object.
    .side.objects see 6
    xclickListEntry .side.objects 6
    check row-selected [waitFor {expr {[.side.objects curselection] eq 6}}] [.side.objects curselection]
    xclickWidget .side.buttons.delete
    check deleted [waitFor {expr {[lsearch -glob [.side.objects get 0 end] {* - photos}] < 0}}] [.side.objects get 0 end]
    puts DONE
    exit 0
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/demo.zeb"
expect_checks 13
expect_line DONE
finish
