#!/usr/bin/env bash
# Median cells that hold an even number of soundings, through the running
# viewer: the cell's height is the lower of its two middle soundings.  A
# path animator holds a probe on the surface (stayabove with no clearance,
# the probe starting far below) over each cell and reads its height.
. "$(dirname "$0")/lib.sh"

data="$KV_TMP/data"
mkdir -p "$data"
# The first sounding only places the stream; then a cell of four soundings
# (-1, -9, -2, -5: middle pair -2 and -5) and a cell of two (-3, -7).
printf '%s\n' '500000 4200000 0' \
  '500010 4200010 -1' '500010 4200010 -9' '500010 4200010 -2' '500010 4200010 -5' \
  '500030 4200030 -3' '500030 4200030 -7' >"$data/even.xyz"
printf 'BEGIN SOUNDING_STREAM\nFNAME even.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER s\n' >"$data/even.sss"

kv_use_conf "$KV_TMP/conf"

kv_tcl data="$data" <<'TCL'
proc probeZ {} { return [lindex [kv posable get probe z] 0] }
kv loadobject $::data/even.sss
kv posable create .Posable spot translate
kv posable create .Posable probe translate
kv animator create .Animator hold PathAnimator probe spot
kv tellObject .Animator.hold effect xyz
kv tellObject .Animator.hold stayabove Object.even_sss 0
foreach {x y want name} {10 10 -5 four 30 30 -7 two} {
  kv posable set spot xyz $x $y -1000
  # The probe settles on the cell's height, or the check fails after 20 s.
  set ::want $want
  whenTrue {abs([probeZ] - $::want) < 1e-4} [list set ::held $name]
  vwait ::held
  set z [probeZ]
  check $name [expr {abs($z - $want) < 1e-4}] $z
}
kv animator delete hold
puts DONE
exit 0
TCL
expect_done 2
finish
