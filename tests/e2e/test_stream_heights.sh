#!/usr/bin/env bash
# Both kinds of sounding stream answer getat: the height gridded under a
# point of the scene, as a Gutm answers it.  A swath file's soundings and a
# sounding stream's each read back where they were gridded; a place without
# soundings answers -10000000; getat without its two numbers answers its
# usage.  Both list the word.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
# Two pings 4 m apart (tests/data/swath/two_pings.txt); the scene's origin
# is the first ping's position.
cp "$KV_TEST_DATA/swath/two_pings.txt" "$data/ship.txt"
printf 'BEGIN SWATH_STREAM\nFNAME %s\nFTYPE ascii\nRESOLUTION 2\nHANDLER s\n' "$data/ship.txt" >"$data/ship.sws"
# Soundings beside the swaths, 60 m north; depths positive down.
printf '500040 4200090 20\n500046 4200090 21.5\n500040 4200096 22\n' >"$data/feed.xyz"
printf 'BEGIN SOUNDING_STREAM\nFNAME feed.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER s\nPOSITIVE_DEPTH 1\n' \
  >"$data/stream.sss"

kv_tcl_file data="$data" <<'TCL'
# What the Explain panel says of the object listed as name.
proc explained {name} {
    foreach row [.side.objects get 0 end] {
        lassign [entryFields $row] id n
        if {$n eq $name} {clearObjectInfo; kv explainobject $id}
    }
    return [.side.info get 1.0 end]
}
kv loadobject $data/ship.sws
whenTrue {[string match "*Swath count: 2*" [explained ship_sws]]} {set ::fed 1}
vwait ::fed
kv loadobject $data/stream.sss
whenTrue {[string match "*Sounding count: 3*" [explained stream_sss]]} {set ::fed2 1}
vwait ::fed2
# Scene coordinates: the origin is the first ping's position, at height 0.
lassign [list [kv getOrigin x] [kv getOrigin y] [kv getOrigin z]] ox oy oz
check origin [expr {$ox == 500040 && $oy == 4200030 && $oz == 0}] "$ox $oy $oz"
foreach {object e n want} {
    ship_sws   500030 4200030 -31
    ship_sws   500040 4200030 -32.5
    ship_sws   500050 4200030 -33
    ship_sws   500034 4200036 -34.25
    ship_sws   500054 4200036 -35
    ship_sws   500040 4200036 -10000000
    stream_sss 500040 4200090 -20
    stream_sss 500046 4200090 -21.5
    stream_sss 500040 4200096 -22
    stream_sss 500060 4200060 -10000000
} {
    set got [kv tellObject $object getat [expr {$e - $ox}] [expr {$n - $oy}]]
    check $object-$e-$n [expr {abs($got - $want) < 1e-3}] "$got, expected $want"
}
foreach object {ship_sws stream_sss} {
    check $object-usage [expr {[catch {kv tellObject $object getat 1} m] && $m eq {usage: getat <x> <y>}}] $m
    check $object-listed [expr {[lsearch [kv tellObject $object list] getat] >= 0}] [kv tellObject $object list]
}
puts DONE
exit 0
TCL
expect_done 15
expect_no_out "bgerror"
finish
