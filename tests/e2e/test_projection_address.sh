#!/usr/bin/env bash
# kv projection and kv address in the running viewer: the standard set, a
# UTM round trip, user projections, refusals, and edits of the naming tree.
. "$(dirname "$0")/lib.sh"

kv_use_conf "$KV_TMP/conf"

kv_tcl <<'TCL'
update
proc try {script} { set code [catch {uplevel 1 $script} result]; return "$code <$result>" }
puts "list0=[try {kv projection list}]"
puts "init=[try {kv projection init}]"
puts "polar=[try {kv projection list POLAR}]"
set en [kv projection apply UTM.ZONE19 -70 43]
puts "apply=$en"
lassign [kv projection invert UTM.ZONE19 {*}$en] lon lat
puts [format "invert=%.6f %.6f" $lon $lat]
puts "create=[try {kv projection create .PROJECTION p UTM -70 43}]"
puts "applyp=[try {kv projection apply p -70 43}]"
puts "lower=[try {kv projection create .PROJECTION q utm -70 43}]"
puts "far=[try {kv projection create .PROJECTION far UTM 200 10}]"
puts "farapply=[try {kv projection apply far 200 10}]"
puts "groupmove=[try {kv address reparent PROJECTION.UTM toplevel}]"
puts "stillthere=[try {kv projection apply UTM.ZONE19 -70 43}]"
puts "delete=[try {kv projection delete p}]"
puts "readonly=[try {kv projection delete UTM.ZONE19}]"
puts "invalid=[try {kv projection apply nowhere 1 2}]"
puts "type=[try {kv address type PROJECTION.POLAR.NORTH}]"
puts "mk=[try {kv address create toplevel geoNode}]"
puts "dots=[try {kv address create toplevel a.b}]"
puts "kids=[try {kv address numchildren geoNode}]"
puts "mk2=[try {kv address create geoNode leaf}]"
puts "listed=[try {kv address list geoNode}]"
puts "up=[try {kv address reparent geoNode.leaf toplevel}]"
puts "found=[try {kv address type leaf}]"
puts "bad=[try {kv address addchild geoNode toplevel}]"
puts "busy=[try {kv address delete toplevel}]"
puts "gone=[try {kv address delete leaf}]"
puts "gone2=[try {kv address delete geoNode}]"
puts "owned=[try {kv address delete PROJECTION.UTM.ZONE2}]"
exit 0
TCL
expect_rc 0
expect_line "list0=0 <>"
expect_line "init=0 <>"
expect_line "polar=0 <.PROJECTION.POLAR.NORTH .PROJECTION.POLAR.SOUTH>"
expect_line "apply=418491.358624 4761299.919893"
expect_line "invert=-70.000000 43.000000"
expect_line "create=0 <.PROJECTION.p>"
expect_line "applyp=0 <418491.358624 4761299.919893>"
expect_line "lower=1 <Invalid projection type utm.  Must be UTM, Mercator, or Polar."
expect_line "far=1 <Invalid UTM zone 64 for longitude 200.000000.  Zones are 1 to 60 (longitude -180 to 180)."
expect_line "farapply=1 <Invalid projection: far>"
expect_line "groupmove=1 <Cannot reparent PROJECTION.UTM.  It is read-only.>"
expect_line "stillthere=0 <418491.358624 4761299.919893>"
expect_line "delete=0 <>"
expect_line "readonly=1 <Cannot delete UTM.ZONE19 because it is read-only."
expect_line "invalid=1 <Invalid projection: nowhere>"
expect_line "type=0 <ProjectionSpec>"
expect_line "mk=0 <>"
expect_line "dots=1 <Invalid name a.b.  Name cannot contain dots.>"
expect_line "kids=0 <0>"
expect_line "listed=0 <.geoNode.leaf>"
expect_line "up=0 <>"
expect_line "found=0 <Addressable>"
expect_line "busy=1 <Cannot delete toplevel.  Delete its children first.>"
expect_line "gone=0 <>"
expect_line "gone2=0 <>"
expect_line "owned=1 <Cannot delete PROJECTION.UTM.ZONE2.  It is owned by the program.>"
expect_line "bad=1 <Invalid address: toplevel>"

# A GUTM whose PROJECT line names a conversion: the CONVERSION_GRID section
# that follows is read, resampled in UTM zone 19 and becomes the scene's
# projection.
gutm="$KV_TMP/conv.gutm"
{
  printf 'BEGIN GUTM 1.1\nCELLSIZE 1000\nPROJECT UTM.ZONE19 BILINEAR\n'
  printf 'BEGIN CONVERSION_GRID 1.0\nCOLS_ROWS 5 4\nCELLSIZE 0.1 0.1\nGRID_ORIGIN -71 42\nEND_HEADER\n'
  printf '0 10 20 30 40\n4 14 24 34 44\n8 18 28 38 48\n12 22 32 42 52\nEND\n'
} >"$gutm"
kv_tcl gutm="$gutm" <<'TCL'
update
kv loadobject $gutm
update
puts "objects=[kv posable list Object]"
puts "projection=$currentProjection"
exit 0
TCL
expect_rc 0
expect_line "objects=.Posable.Object.conv_gutm"
expect_line "projection=UTM.ZONE19"
expect_line "Bottom  :1"
checks=$((checks + 2))
grep -qxF "Dimensions: 4 x 5" <<<"$KV_ERR" || { echo "FAIL: no dimensions line"; failures=$((failures + 1)); }
grep -qxF "Converting to GUTM..." <<<"$KV_ERR" || { echo "FAIL: no conversion line"; failures=$((failures + 1)); }
finish
