#!/usr/bin/env bash
# Vehicles, vectors and composites in the running viewer: a Hugin driven by
# kv posable gets a following sub-window and a trail; a Ship turns along its
# track; a proximity highlighter tells userEvent of its pair coming near and
# going apart; an averaging overview follows its operands' mean and box; a
# vector field and a vehicle with its trail are on the screen.
. "$(dirname "$0")/lib.sh"
kv_use_conf

data="$KV_TMP/data"
mkdir -p "$data"
printf 'BEGIN PROXIMITY_HIGHLIGHTER 1.0\nN_RECORDS 2\nTHRESHOLD 10\nLOCAL_ORIGIN 0 0 0\npa\npb\n' >"$data/pair.proximity"
printf 'BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 2\nTRACKING T\nAVERAGE MEAN\nLOCAL_ORIGIN 0 0 0\npa\npb\n' >"$data/mean.avov"
printf 'BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 2\nTRACKING TS\nLOCAL_ORIGIN 0 0 0\npa\npb\n' >"$data/box.avov"
{
  printf 'BEGIN VECTOR 1.0\nSCALE 4\nLOCAL_ORIGIN 0 0 0\n'
  for i in $(seq -4 4); do for j in $(seq -3 3); do
    printf '%d %d 0 %d %d 0\n' $((i * 12)) $((j * 12)) $((3 + (j + 4) % 3)) $((1 + (i + 4) % 2))
  done; done
} >"$data/field.vector"
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl data="$data" shots="$shots" <<'TCL'
proc userEvent {args} { lappend ::events [lrange $args 0 0] }
proc fmt {values} { set out {}; foreach v $values { lappend out [format %.2f $v] }; return $out }
kv newobject Hugin auv 0 0 0
pause 200
check following-window [expr {[info exists toglPath(sub0)] && [winfo exists $toglPath(sub0)]}]
for {set i 0} {$i <= 40} {incr i} {
    kv posable set Object.auv xyz [expr {$i * 3.0}] [expr {20.0 * sin($i / 6.0)}] -10
    pause 20
}
check window-follows [expr {[fmt [pose Window.sub0 xy]] eq [fmt [pose Object.auv xy]]}] "[pose Window.sub0 xy] / [pose Object.auv xy]"
kv newobject Ship boat 0 0 0
kv posable set Object.boat xyz 0 50 0
check ship-north [expr {[fmt [pose Object.boat ph]] eq {0.00 0.00}}] [pose Object.boat ph]
kv posable set Object.boat xyz 50 50 0
check ship-east [expr {[fmt [pose Object.boat ph]] eq {0.00 90.00}}] [pose Object.boat ph]
kv posable set Object.boat xyz 50 50 0
check ship-still [expr {[fmt [pose Object.boat ph]] eq {0.00 90.00}}] [pose Object.boat ph]
kv posable create .Posable pa
kv posable create .Posable pb
kv posable set pb xyz 20 0 0
kv loadobject $data/pair.proximity
kv loadobject $data/mean.avov
kv loadobject $data/box.avov
foreach apart {10.5 4 5.2 6 12} { kv posable set pb xyz $apart 0 0 }
check proximity-events [expr {$::events eq {inProximity inCloseProximity outOfCloseProximity outOfProximity}}] $::events
kv posable set pa xyz 0 10 0
kv posable set pb xyz 30 -10 4
check proximity-midpoint [expr {[fmt [pose Object.pair_proximity xyz]] eq {15.00 0.00 2.00}}] [pose Object.pair_proximity xyz]
check mean-overview [expr {[fmt [pose Object.mean_avov xyz]] eq {15.00 0.00 2.00}}] [pose Object.mean_avov xyz]
kv posable set pb xyz 30 -10 -40
check box-overview [expr {[fmt [pose Object.box_avov xyzs]] eq {15.00 0.00 -20.00 25.00}}] [pose Object.box_avov xyzs]
puts DONE-LOGIC
kv posable set Window.main xyz 60 0 -10
kv posable set Window.main Cp -89
kv posable set Window.main Cs 12
pause 600
exec xwd -id [winfo id .glwindow] -silent | convert xwd:- $shots/vehicle.png
kv loadobject $data/field.vector
kv posable set Window.main xyz 0 0 0
pause 600
exec xwd -id [winfo id .glwindow] -silent | convert xwd:- $shots/vectors.png
exit 0
TCL
expect_rc 0
expect_checks 9
expect_no_out "bgerror"

# pixels SHOT COLOUR: how many pixels of the shot are near COLOUR.
pixels() {
  convert "$1" -fuzz 25% -fill white -opaque "$2" -fill black +opaque white -format '%[fx:int(mean*w*h)]' info: 2>/dev/null
}
# The Hugin (orange) and its trail (pale yellow to blue bands) from above.
for want in "vehicle.png #ff3300 20" "vehicle.png #b3b38c 200" "vectors.png #ff0000 100" "vectors.png #ffff00 100"; do
  set -- $want
  checks=$((checks + 1))
  n=$(pixels "$shots/$1" "$2")
  if [ "${n:-0}" -lt "$3" ]; then
    echo "FAIL: $1 has $n pixels near $2, expected at least $3"
    failures=$((failures + 1))
  fi
done
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
