#!/usr/bin/env bash
# Widget input words with numbers outside the int range, through the running
# viewer: a word that does not fit is a usage error, and in-range coordinates
# at the int limits reach the pick and the click detector without overflow
# (the sanitizer build aborts on any signed overflow there).
. "$(dirname "$0")/lib.sh"
kv_use_conf
sample="$KV_TEST_DATA/scene/first.sample"

kv_tcl sample="$sample" <<'TCL'
kv loadobject $sample
foreach {name command} {
    mouse-x     {.glwindow mouse 2147483648 1 0 1 0}
    mouse-y     {.glwindow mouse 1 2147483648 0 1 0}
    mouse-state {.glwindow mouse 1 1 99999999999999999999 1 0}
    motion-x    {.glwindow motion 2147483648 1 0 0}
    motion-low  {.glwindow motion -2147483649 1 0 0}
    keyboard-y  {.glwindow keyboard 1 2147483648 0 a 0 97}
    keysym      {.glwindow keyboard 1 1 0 a 0 4294967296}
} {
    set failed [catch $command m]
    check $name [expr {$failed && [string match {number out of range: *usage: .glwindow *} $m]}] $m
}
check usage-text [expr {[catch {.glwindow mouse 1 2147483648 0 1 0} m] && $m eq "number out of range: 2147483648\nusage: .glwindow mouse <x> <y> <state> <button> <release>"}] $m
# The limits themselves fit, and the pick and the click detector take them.
foreach {name command} {
    pick-low     {.glwindow mouse 1 -2147483648 0 1 0}
    pick-high    {.glwindow mouse 2147483647 2147483647 0 1 1}
    press        {.glwindow mouse 1 1 0 2 0}
    motion-far   {.glwindow motion -2147483648 1 0 0}
    motion-high  {.glwindow motion 2147483647 -2147483648 0 0}
    release      {.glwindow mouse -2147483648 2147483647 0 2 1}
    word-zero    {.glwindow mouse x y 0 1 0}
} {
    check $name [expr {[catch $command m] == 0}] $m
}
.glwindow idleCallBack
check alive [expr {[.side.objects size] == 1}]
puts DONE
exit 0
TCL
expect_done 15
expect_no_out "runtime error"
kv_grep_check no "no sanitizer report" "$KV_ERR" F "runtime error"
finish
