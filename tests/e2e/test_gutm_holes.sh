#!/usr/bin/env bash
# Heights asked of a GUTM grid in the running viewer with getat: over a hole
# (a node written as 0, or as -10000000) the answer is the one getat gives
# off the grid, -10000000, never a height made up from the hole's value;
# terrain beside the holes answers its own height.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
printf '%s\n' "BEGIN GUTM 1.1" "COLS_ROWS 3 3" "CELLSIZE 10" "SHAPE FULLGRID" "LOCAL_ORIGIN 0 0 0" \
  "10 20 30" "40 0 60" "70 80 -10000000" >"$data/holes.gutm"

kv_tcl_file data="$data" <<'TCL'
kv loadobject [file join $data holes.gutm]
foreach {what x y answer} {
    node          0  0  10.000000
    between       5  0  15.000000
    hole-of-0     10 10 -10000000.000000
    cell-of-hole  15 5  -10000000.000000
    hole-written  20 20 -10000000.000000
    near-written  18 18 -10000000.000000
    off-the-grid  -5 0  -10000000.000000
} {
    set got [kv tellObject holes_gutm getat $x $y]
    check getat-$what [expr {$got eq $answer}] "getat $x $y answered $got"
}
puts DONE
exit 0
TCL
expect_checks 7
expect_line DONE
expect_no_out "bgerror"
finish
