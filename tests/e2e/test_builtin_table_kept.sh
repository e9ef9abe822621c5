#!/usr/bin/env bash
# An edited built-in colour table is kept by Save Scene as <scene>-table.clut
# (a table without a file or name of its own), and the cleared scene still
# has a built-in table: before, it was kept as "<scene>-.clut" and, once it
# named that file, Clear Scene removed it like a loaded table and left the
# scene without one.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
kv_tcl data="$data" <<'TCL'
proc builtinRow {} {lsearch -glob [.side.textures get 0 end] {*(built-in colour table)}}
set row [builtinRow]
check builtin-listed [expr {$row >= 0}] [.side.textures get 0 end]
set id [lindex [.side.textures get $row] 0]
.cluted.gl editclut $id
.cluted.gl addclutelement 600
check edited [expr {[llength [.cluted.gl editedtables]] == 1}] [.cluted.gl editedtables]
saveScene $data/s.zeb
check kept-by-its-kind [file exists $data/s-table.clut] [glob -nocomplain -tails -directory $data *]
check no-nameless-file [expr {![file exists $data/s-.clut]}]
set f [open $data/s.zeb]; set scene [read $f]; close $f
check scene-names-it [string match *s-table.clut* $scene] $scene
kv clearScene
update
check builtin-after-clear [expr {[builtinRow] >= 0}] [.side.textures get 0 end]
puts DONE
exit 0
TCL
expect_checks 6
expect_line DONE
finish
