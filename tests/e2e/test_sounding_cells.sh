#!/usr/bin/env bash
# Cell values of the sounding surface through the running viewer: a median
# stream and a mean stream fill cells of the shared tree with known
# soundings, and a path animator holding a probe on each surface (stayabove
# with no clearance, the probe starting far below) reads the cell's height.
. "$(dirname "$0")/lib.sh"

data="$KV_TMP/data"
mkdir -p "$data"
# The first sounding of each stream only places it; the three after it share
# one cell: heights -1, -2 and -9 have the median -2 and the mean -4.
printf '500000 4200000 0\n500010 4200010 -1\n500010 4200010 -9\n500010 4200010 -2\n' >"$data/median.xyz"
printf '500030 4200030 -1\n500030 4200030 -9\n500030 4200030 -2\n' >"$data/mean.xyz"
printf 'BEGIN SOUNDING_STREAM\nFNAME median.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER s\n' >"$data/median.sss"
printf 'BEGIN SOUNDING_STREAM\nFNAME mean.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER sa\n' >"$data/mean.sss"

kv_use_conf "$KV_TMP/conf"

kv_tcl data="$data" <<'TCL'
pause 200
kv loadobject [file join $data median.sss]
kv loadobject [file join $data mean.sss]
pause 500
kv posable create .Posable spot translate
kv posable create .Posable probe translate
kv animator create .Animator hold PathAnimator probe spot
kv tellObject .Animator.hold effect xyz
kv tellObject .Animator.hold stayabove Object.median_sss 0
foreach {x y want name} {10 10 -2 median 30 30 -4 mean} {
  kv posable set spot xyz $x $y -1000
  pause 200
  set z [lindex [kv posable get probe z] 0]
  check $name [expr {abs($z - $want) < 1e-4}] $z
}
kv animator delete hold
puts DONE
exit 0
TCL
expect_done 2
finish
