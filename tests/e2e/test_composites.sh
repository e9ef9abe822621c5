#!/usr/bin/env bash
# Composite objects in the running viewer, as a user meets them: a proximity
# highlighter and a min/max overview loaded from files stand where their
# operands put them (midpoint, box centre, scale) also after a reload; the
# overview starts hidden and, shown with the object list's Show button
# (real clicks), its cube encloses the operands; a close pair that goes far
# apart in one step is heard going (userEvent) and its white cube leaves
# the screen.
. "$(dirname "$0")/lib.sh"
kv_use_conf

data="$KV_TMP/data"
mkdir -p "$data"
printf 'BEGIN PROXIMITY_HIGHLIGHTER 1.0\nN_RECORDS 2\nTHRESHOLD 15\nLOCAL_ORIGIN 0 0 0\npa\npb\n' >"$data/pair.proximity"
printf 'BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 2\nTRACKING TS\nLOCAL_ORIGIN 0 0 0\npa\npb\n' >"$data/box.avov"
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc userEvent {args} { lappend ::events $args }
set ::events {}
# The object's x, y, z and scale, to two decimals.
proc placement {name} {
    set out {}
    foreach v [kv posable get $name xyzs] { lappend out [format %.2f $v] }
    return $out
}
# Whether a shot is lit (a line of a cube) about the world point x y z.
proc litAt {file x y z} {
    lassign [.glwindow plotPoint world $x $y $z] sx sy
    return [expr {[brightFraction $file [expr {int($sx) - 4}] [expr {int($sy) - 4}] 9 9] > 0}]
}

kv posable create .Posable pa
kv posable create .Posable pb
kv posable set pb xyz 20 0 0
kv loadobject [file join $data pair.proximity]
kv loadobject [file join $data box.avov]
# The poses they derived from the operands, 20 apart.
check proximity-loaded [expr {[placement Object.pair_proximity] eq {10.00 0.00 0.00 50.00}}] [placement Object.pair_proximity]
check overview-loaded [expr {[placement Object.box_avov] eq {10.00 0.00 0.00 50.00}}] [placement Object.box_avov]
kv tellObject pair_proximity reload
check proximity-reloaded [expr {[placement Object.pair_proximity] eq {10.00 0.00 0.00 50.00}}] [placement Object.pair_proximity]

.glwindow bgcolor #000000
set widgetVisible -1
kv posable set Window.main xyzphs 10 0 0 -89 0 30
# 20 apart with threshold 15 is outside: nothing is drawn, and the
# overview starts hidden.
set f [shot hidden]
set lit [exec convert $f -crop [winfo width .glwindow]x[winfo height .glwindow]+[winfo rootx .glwindow]+[winfo rooty .glwindow] +repage -colorspace Gray -threshold 50% -format {%[fx:mean]} info:]
check overview-hidden [expr {$lit == 0}] $lit

# Shown from the object list: its cube (seen from above) runs from x = 0 to
# x = 20 about the operands, not about the scene's origin.
xclickListEntry .side.objects 1
check list-selected [waitFor {expr {[.side.objects curselection] eq 1}}]
xclickWidget .side.buttons.show
check overview-shown [waitFor {litAt [shot shown] 0 0 10}]
set f $::shots/shown.png
check cube-encloses [expr {[litAt $f 0 0 10] && [litAt $f 20 0 10] && [litAt $f 0 0 -10] && [litAt $f 20 0 -10]}]
check cube-not-at-origin [expr {![litAt $f -10 0 10] && ![litAt $f -10 0 -10]}]
xclickWidget .side.buttons.hide
check overview-hidden-again [waitFor {expr {![litAt [shot hidden-again] 0 0 10]}}]

# Close: the white cube about the pair, 6 apart (x = 0 to 6 from above).
kv posable set pb xyz 6 0 0
check close-pose [expr {[placement Object.pair_proximity] eq {3.00 0.00 0.00 166.67}}] [placement Object.pair_proximity]
set f [shot close]
check close-cube [expr {[litAt $f 0 0 3] && [litAt $f 6 0 3]}]
# Far apart in one step (beyond 60 x 15): the going-apart event, no cube.
kv posable set pb xyz 1000 0 0
check events [expr {$::events eq {{inCloseProximity .Posable.pa .Posable.pb} {outOfProximity .Posable.pa .Posable.pb}}}] $::events
set f [shot apart]
check cube-gone [expr {![litAt $f 0 0 3] && ![litAt $f 6 0 3]}]
puts DONE
exit 0
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 13
expect_no_out "bgerror"
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
