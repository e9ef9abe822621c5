#!/usr/bin/env bash
# Numbers that no integer can hold, reaching the places that once converted
# them to one (undefined behaviour; the sanitizer build, float-cast-overflow,
# stops the viewer there): a swath file whose heave or roll is not a finite
# number (each such swath is refused with a message naming it, the good ones
# are taken), a swath stream whose anchor is drawn under a height
# exaggeration of 2147483648, and decimal words refused with bounds of
# +-FLT_MAX.  Through it all the viewer stays alive and answers.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"

# A small GUTM under the swaths, and a swath stream fed from a file: swath 2
# heaves to -Infinity, swath 3 rolls NaN, swaths 1 and 4 are sound.
printf '%s\n' "BEGIN GUTM 1.1" "COLS_ROWS 4 3" "CELLSIZE 100" "SHAPE FULLGRID" "LOCAL_ORIGIN 500000 7000000 -4500" \
  "900 950 1000 980" "920 0 1010 990" "940 990 1020 1000" >"$data/floor.gutm"
swath() {  # swath EASTING ROLL HEAVE: one block of two soundings
  printf '%s\n' "Pos: (easting northing) $1 7000200.0" "Attitude: (roll pitch heading heave) $2 -0.2 90 $3" \
    "Soundings: 2" "$1 7000190.0 -3501.0" "$1 7000210.0 -3499.5"
}
{
  swath 500100.0 0 0
  swath 500110.0 0.5 -Infinity
  swath 500120.0 nan 0.1
  swath 500130.0 0.5 0.1
} >"$data/hostile.swaths"
printf '%s\n' "BEGIN SWATH_STREAM" "FNAME hostile.swaths" "FTYPE ascii" "RESOLUTION 2" "HANDLER sa" >"$data/hostile.sws"

kv_tcl data="$data" <<'TCL'
proc appendObjectInfo {t} { append ::info $t }
# swathCount: the swath count the stream's explanation gives.
proc swathCount {} {
    set ::info {}
    foreach e [.side.objects get 0 end] { kv explainobject [lindex $e 0] }
    if {[regexp {Swath count: ([0-9]+)} $::info -> n]} { return $n }
    return -1
}
kv loadobject [file join $data floor.gutm]
kv loadobject [file join $data hostile.sws]
whenTrue {[swathCount] >= 2} {
    # The feed has read all four: two taken, two refused.
    pause 500
    check swaths-taken [expr {[swathCount] == 2}] [swathCount]
    # The anchor drawn under an exaggeration far beyond the window.
    .glwindow useHeightExaggeration 2147483648
    pause 800
    check drawn-exaggerated [expr {[.glwindow getHeightExaggeration] == 2147483648}] [.glwindow getHeightExaggeration]
    .glwindow useHeightExaggeration 1
    pause 300
    # Refusals whose bounds are +-FLT_MAX.
    set refused [catch {.glwindow setHeightExaggeration abc} r]
    check refused-word [expr {$refused && [string match {expected a finite decimal number from -3.40282e+38 to 3.40282e+38 but got "abc"*} $r]}] $r
    set refused [catch {.glwindow useHeightExaggeration 1e39} r]
    check refused-huge [expr {$refused && [string match {expected a finite decimal number from -3.40282e+38 to 3.40282e+38 but got "1e39"*} $r]}] $r
    check alive [expr {[winfo ismapped .glwindow] && [expr {6 * 7}] == 42}]
    puts DONE
    exit 0
}
TCL
expect_checks 5
expect_line DONE
expect_rc 0
expect_no_out "bgerror"
expect_err_line "SwathStream hostile.sws: swath 2 of the swath file has a position or attitude that is not a finite number (easting northing 500110 7000200, roll pitch heading heave 0.5 -0.2 90 -inf); the swath is refused"
expect_err_line "swath 3 of the swath file has a position or attitude that is not a finite number (easting northing 500120 7000200, roll pitch heading heave nan -0.2 90 0.1); the swath is refused"
kv_grep_check no "no runtime error" "$KV_ERR" F "runtime error"
finish
