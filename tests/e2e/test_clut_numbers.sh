#!/usr/bin/env bash
# The colour-table editor on the seafloor's table (-4400 to -100), as the
# user sees it: after editclut the zoomed strip shows several of its
# colours and the selection pointer points into it; modifyclutextents 0
# -5000 gives exactly those extents (the labels and the saved table say
# 0.000000 and -5000.000000); a ramp between entries of alpha 255 keeps
# alpha 255.  Edits whose values each fit a float but whose table would span
# more than one (3.4e38 to -3.4e38) are refused with a message, the table
# kept, and the editor draws on, also once a table whose view was chosen
# wide is narrowed.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc savedTable {id} {
    set file $::shots/table.clut
    .cluted.gl savetexture $file $id
    set f [open $file]
    set lines [split [string trim [read $f]] \n]
    close $f
    return [lrange $lines 1 end-1]
}
# A crop of the editor's widget (x, y from its top-left corner) from a shot.
proc editorCrop {file x y w h} {
    return "${w}x${h}+[expr {[winfo rootx .cluted.gl] + $x}]+[expr {[winfo rooty .cluted.gl] + $y}]"
}

.cluted.gl loadtexture [file join $data seafloor.clut]
set id [lindex [lindex [.side.textures get 0 end] end] 0]
.cluted.gl editclut $id
showClutEditor
check editor-shown [waitFor {winfo ismapped .cluted.gl}]
update
set W [winfo width .cluted.gl]
set H [winfo height .cluted.gl]
after 500 {set ::drawn 1}
vwait ::drawn
snap $shots/editor.png
# The zoomed strip (0.2 W to 0.3 W): the colours of this table's entries.
set strip [exec convert $shots/editor.png -crop [editorCrop $shots/editor.png [expr {int(0.22 * $W)}] 2 [expr {int(0.06 * $W)}] [expr {$H - 4}]] +repage -unique-colors -format %w info:]
check zoomed-strip-colours [expr {$strip >= 2}] $strip
# The selection pointer starts at the selected entry's height in the strip
# (-100, the entry at or above 0, lies in the view).
set lit [exec convert $shots/editor.png -crop [editorCrop $shots/editor.png [expr {int(0.3 * $W) + 1}] 0 3 $H] +repage -colorspace Gray -threshold 90% -format %\[fx:mean\] info:]
check selection-pointer-on-screen [expr {$lit > 0}] $lit

.cluted.gl modifyclutextents 0 -5000
set t [savedTable $id]
check extents-exact [expr {[lindex $t 0 0] eq "-5000.000000" && [lindex $t end 0] eq "0.000000"}] $t
check extent-labels [waitFor {expr {[.cluted.clutmaxcurrent cget -text] eq "Max: 0.000000" &&
                                    [.cluted.clutmincurrent cget -text] eq "Min: -5000.000000"}}] \
    "[.cluted.clutmaxcurrent cget -text] [.cluted.clutmincurrent cget -text]"
set before [savedTable $id]
foreach {edit} {
    {modifyclutextents 3.4e38 -3.4e38}
    {modifyclutextents -3.4e38 3.4e38}
    {addclutelement 3.4e38}
    {addclutelement -3.4e38}
    {setclutelement 3.4e38}
} {
    set refused [catch {.cluted.gl {*}$edit} said]
    check "wide-refused $edit" [expr {$refused && [string match "The table's values would run from *, a span too wide to show\nusage: .cluted.gl [lindex $edit 0] *" $said]}] $said
    update
    after 100 {set ::drawn 1}
    vwait ::drawn
    check "wide-kept $edit" [expr {[savedTable $id] eq $before}] [savedTable $id]
}
# A view chosen on a wide table stays when the table is narrowed: the editor
# draws on (in the sanitizer build no number out of an int's range is cast).
.cluted.gl modifyclutextents 1e31 -1e31
.cluted.gl editclut $id
update
.cluted.gl modifyclutextents 0 -5000
update
after 300 {set ::drawn 1}
vwait ::drawn
check narrowed-drawn [expr {[winfo ismapped .cluted.gl] && [lindex [savedTable $id] 0 0] eq "-5000.000000"}] \
    [lindex [savedTable $id] 0]
.cluted.gl createclutrange -1000 -3000 250
set alphas {}
foreach entry [savedTable $id] { lappend alphas [lindex $entry 4] }
check ramp-alpha [expr {[lsort -unique $alphas] eq {255} && [llength $alphas] > 12}] [savedTable $id]
# A wide table the editor can still place is taken, and drawn.
.cluted.gl addclutelement 2.8e38
check wide-but-showable [expr {[lindex [savedTable $id] end 0] > 2.7e38}] [lindex [savedTable $id] end]
update
puts DONE
exit 0
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 18
expect_no_out "bgerror"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
