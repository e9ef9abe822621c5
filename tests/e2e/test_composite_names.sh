#!/usr/bin/env bash
# An averaging overview and a proximity highlighter whose operands do not
# all exist yet, loaded and saved in the running viewer: the saved files
# keep every name as read (N_RECORDS stays 3), the found ones by their full
# names.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
printf 'BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 3\nTRACKING TS\nLOCAL_ORIGIN 0 0 0\npa\nlater\npb\n' >"$data/box.avov"
printf 'BEGIN PROXIMITY_HIGHLIGHTER 1.0\nN_RECORDS 3\nTHRESHOLD 2.5\nLOCAL_ORIGIN 0 0 0\nlater\npa\npb\n' >"$data/near.proximity"

kv_tcl_file data="$data" <<'TCL'
proc lines {file} {
    set f [open $file]
    set text [read $f]
    close $f
    return [split [string trim $text] \n]
}
after 300 {
    kv posable create .Posable pa
    kv posable create .Posable pb
    kv loadobject [file join $data box.avov]
    kv loadobject [file join $data near.proximity]
    kv saveobject 0 [file join $data saved.avov]
    kv saveobject 1 [file join $data saved.proximity]
    set box [lines [file join $data saved.avov]]
    check box-count [expr {[lindex $box 1] eq "N_RECORDS 3"}] $box
    check box-names [expr {[lrange $box end-2 end] eq {.Posable.pa later .Posable.pb}}] $box
    set near [lines [file join $data saved.proximity]]
    check near-count [expr {[lindex $near 1] eq "N_RECORDS 3"}] $near
    check near-names [expr {[lrange $near end-2 end] eq {later .Posable.pa .Posable.pb}}] $near
    puts DONE
    exit 0
}
TCL
expect_checks 4
expect_line DONE
expect_no_out "bgerror"
finish
