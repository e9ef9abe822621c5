#!/usr/bin/env bash
# Conversion grids through the running viewer: a grid whose axes descend
# gives the same terrain as the ascending one, and sections that would load
# wrong (coordinates that turn, a cut last row, rows ending early, no valid
# value, a cut implicit grid) are refused with a message naming the file,
# leaving the object list as it was.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"

# gutm NAME SECTION: a GUTM of quarter-degree nodes converted from SECTION.
gutm() {
  printf 'BEGIN GUTM 1.1\nCELLSIZE 0.25\nPROJECT IDENTITY BILINEAR\nBEGIN CONVERSION_GRID 1.0\n%b' "$2" >"$data/$1.gutm"
}
listed='COLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n'
gutm ascending "$listed"'10 11 12 13\n20 21 22\n0 1 4 9\n7 7 9 13\n28 27 28 31\nEND\n'
gutm descending "$listed"'13 12 11 10\n22 21 20\n31 28 27 28\n13 9 7 7\n9 4 1 0\nEND\n'
gutm turning "$listed"'10 12 11 13\n20 21 22\n0 1 4 9\n7 7 9 13\n28 27 28 31\nEND\n'
gutm cut "$listed"'10 11 12 13\n20 21 22\n0 1 4 9\n7 7 9 13\n28 27'
gutm short "$listed"'10 11 12 13\n20 21 22\n0 1 4 9\n7 7 9 13\n'
gutm invalid 'COLS_ROWS 2 2\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nVALID_DATA GREATER_THAN 100\nEND_HEADER\n1 2\n3 4\nEND\n'
gutm implicit 'COLS_ROWS 3010 5751\nCELLSIZE IMPLICIT\nEND_HEADER\n0 0 1 1 0 2\n'

kv_tcl data="$data" <<'TCL'
after 500 {
    kv loadobject $data/ascending.gutm
    kv loadobject $data/descending.gutm
    set objects [.side.objects get 0 end]
    check both-loaded [expr {[llength $objects] == 2}] $objects
    # Exact heights: source cells blended bilinearly, plus 1 - the lowest value.
    foreach {x y want} {0 0 1.0  0.5 0.5 4.75  1.25 1.5 18.375  2.75 1.75 26.6875} {
        set a [kv tellObject ascending_gutm getat $x $y]
        set d [kv tellObject descending_gutm getat $x $y]
        check height-$x-$y [expr {abs($a - $want) < 1e-4 && abs($d - $want) < 1e-4}] "$a $d"
    }
    foreach name {turning cut short invalid implicit} {
        catch {kv loadobject [file join $data $name.gutm]}
        set now [.side.objects get 0 end]
        check $name-refused [expr {$now eq $objects}] $now
    }
    puts DONE
    exit 0
}
TCL
expect_checks 10
expect_line DONE
expect_err_line "turning.gutm: the conversion grid's x coordinates are not finite and strictly ascending or descending; refused"
expect_err_line "cut.gutm: the conversion grid ends inside its row 3; refused"
expect_err_line "short.gutm: the conversion grid holds 2 of its 3 rows; refused"
expect_err_line "Short file (expected 3 rows, but found 2)"
expect_err_line "invalid.gutm: no value of the 2 x 2 conversion grid is valid within its VALID_DATA bounds; refused"
expect_err_line "implicit.gutm: the conversion grid ends inside its row 1; refused"
finish
