#!/usr/bin/env bash
# GUTM node blocks holding nan and inf, through the running viewer: those
# nodes become holes with a message naming the file, the bottom and the
# heights come from the finite values, and a grid of nothing else is refused.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
printf 'BEGIN GUTM 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n100 200 nan\n400 inf 600\n700 800 -inf\n' >"$data/holes.gutm"
printf 'BEGIN GUTM 1.1\nCOLS_ROWS 2 2\nCELLSIZE 10\nSHAPE PARTIAL\nLOCAL_ORIGIN 0 0 0\n0 2 nan inf\n0 2 -inf NaN\n' >"$data/nothing.gutm"

kv_tcl data="$data" <<'TCL'
kv loadobject $data/holes.gutm
check listed [expr {[.side.objects get 0 end] eq {{0 - holes_gutm}}}] [.side.objects get 0 end]
# Nodes (0,0), (1,0), (0,1) and (1,2) keep their heights exactly.
foreach {x y want} {0 0 100.000000 10 0 200.000000 0 10 400.000000 10 20 800.000000} {
    set z [kv tellObject holes_gutm getat $x $y]
    check node-$x-$y [expr {$z eq $want}] $z
}
# The nan and inf nodes are holes: no terrain there, as off the grid.
foreach {x y} {20 0 10 10 20 20} {
    set z [kv tellObject holes_gutm getat $x $y]
    check hole-$x-$y [expr {$z eq {-10000000.000000}}] $z
}
catch {kv loadobject $data/nothing.gutm}
check nothing-refused [expr {[.side.objects size] == 1}] [.side.objects get 0 end]
puts DONE
exit 0
TCL
expect_done 9
expect_line "Bottom  :100"
expect_no_out "Bottom  :1e+08"
expect_err_line "3 heights of holes.gutm are non-finite numbers (nan or inf) and are taken as holes"
expect_err_line "The heights of nothing.gutm are all non-finite numbers (nan or inf); the grid is refused"
finish
