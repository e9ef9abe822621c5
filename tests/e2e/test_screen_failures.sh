#!/usr/bin/env bash
# A texture screen whose picture cannot be shown still loads (a blank screen
# of 1 x 1 pixel sizes), and the window's status line says so, naming the
# picture and why: a netpbm picture (a kind no screen shows), a missing
# picture and a picture that is no JPEG inside.
# A screen whose picture loads leaves no failure in the status line.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
convert -size 8x8 xc:red "$data/pic.ppm"
convert -size 8x8 xc:red "$data/pic.jpg"
printf 'not a picture\n' >"$data/text.jpg"
for name in ppm:pic.ppm missing:gone.jpg text:text.jpg good:pic.jpg; do
  printf 'BEGIN SCREEN 1.0\nPOSITION 0 0 0\nLOCAL_ORIGIN 0 0 0\n%s\n' "${name#*:}" >"$data/${name%:*}.screen"
done

kv_tcl_file data="$data" <<'TCL'
set objectsBefore [.side.objects size]
# Each case: the screen, the pattern its status line must match, and whether
# the screen object is there afterwards.
foreach {screen pattern} {
    ppm.screen     "Load failed: */pic.ppm: Problem loading texture... (a screen shows no pictures of this kind)"
    missing.screen "Load failed: */gone.jpg: Problem loading texture... (No such file or directory)"
    text.screen    "Load failed: */text.jpg: Problem loading texture... (the picture cannot be read)"
} {
    .status configure -text {}
    kv loadobject [file join $data $screen]
    set status [.status cget -text]
    check $screen-status [string match $pattern $status] $status
    check $screen-names-no-other [expr {[string first "$screen:" $status] < 0}] $status
}
check screens-loaded [expr {[.side.objects size] == $objectsBefore + 3}] [.side.objects get 0 end]
.status configure -text {}
kv loadobject [file join $data good.screen]
set status [.status cget -text]
check good-screen-quiet [expr {![string match "Load failed*" $status]}] $status
puts DONE
exit 0
TCL
expect_checks 8
expect_line DONE
expect_no_out "bgerror"
finish
