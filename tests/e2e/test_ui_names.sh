#!/usr/bin/env bash
# File names with braces, quotes, brackets and blanks through the user
# interface: the object list's Explain, Hide, Show and Delete buttons act on
# the selected object, and kv posable list answers a proper Tcl list.
. "$(dirname "$0")/lib.sh"
kv_use_conf
export KV_DATA="$KV_TMP/data"
mkdir -p "$KV_DATA"
for name in '{a.sample' '"b.sample' 'c [d] e.sample'; do
  cp "$KV_TEST_DATA/scene/first.sample" "$KV_DATA/$name"
done

kv_tcl <<'TCL'
set names [list "\{a_sample" "\"b_sample" "c \[d\] e_sample"]
foreach file [list "\{a.sample" "\"b.sample" "c \[d\] e.sample"] {
    kv loadobject [file join $::env(KV_DATA) $file]
}
set rows {}
foreach id {0 1 2} name $names { lappend rows "$id - $name" }
check listed [expr {[.side.objects get 0 end] eq $rows}] [.side.objects get 0 end]
set listed [kv posable list Object]
set want {}
foreach name $names { lappend want .Posable.Object.$name }
check posable-list [expr {[llength $listed] == 3 && $listed eq $want}] $listed
# Every button on every row; Explain names the selected object.
foreach row {0 1 2} name $names {
    .side.objects selection clear 0 end
    .side.objects selection set $row
    foreach b {hide show explain} {
        check $b-$row [expr {[catch {.side.buttons.$b invoke} m] == 0}] $m
    }
    check named-$row [expr {[string first "Name:\t$name\n" [.side.info get 1.0 end]] >= 0}] [.side.info get 1.0 end]
}
.side.objects selection clear 0 end
.side.objects selection set 1
check delete [expr {[catch {.side.buttons.delete invoke} m] == 0}] $m
later 800 {
    check deleted [expr {[.side.objects get 0 end] eq [lreplace $rows 1 1]}] [.side.objects get 0 end]
    .side.objects selection clear 0 end
    .side.objects selection set 1
    .side.buttons.explain invoke
    set name [lindex $names 2]
    check explain-after [expr {[string first "Name:\t$name\n" [.side.info get 1.0 end]] >= 0}] [.side.info get 1.0 end]
    puts DONE
    exit 0
}
TCL
expect_done 17
finish
