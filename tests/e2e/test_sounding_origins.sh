#!/usr/bin/env bash
# Sonar files whose origin is not finite, through the running viewer: a
# Reson export whose origin line holds inf and latitude/longitude files whose
# first line holds nan or inf are refused with a message naming the file, and
# the next object is placed as if they had never been given.
. "$(dirname "$0")/lib.sh"
data="$KV_TMP/data"
mkdir -p "$data"
printf 'export\nSOL E: inf N: 4200000\n500001 4200001 -30 1\n' >"$data/wild.pts"
printf 'nan 37.8 -30\n5.0001 37.8001 -31\n' >"$data/nan.asc"
printf '5.0 inf -30\n5.0001 37.8001 -31\n' >"$data/inf.asc"
printf 'export\nSOL E: 500000 N: 4200000\n500001 4200001 -30 1\n' >"$data/sonar.pts"
printf '5.0 37.8 -30\n5.0001 37.8001 -31\n' >"$data/track.asc"
kv_use_conf "$KV_TMP/conf"

kv_tcl data="$data" <<'TCL'
rename appendObjectInfo _appendObjectInfo
proc appendObjectInfo {t} {puts -nonewline "INFO:$t"}
foreach f {wild.pts nan.asc inf.asc} {
    catch {kv loadobject [file join $data $f]}
}
check refused [expr {[.side.objects size] == 0}] [.side.objects get 0 end]
kv loadobject $data/track.asc
kv loadobject $data/sonar.pts
check loaded [expr {[.side.objects size] == 2}] [.side.objects get 0 end]
# The first object placed gives the scene origin: the latitude/longitude
# file's first line, 5.0 37.8 degrees times 100000 (in single precision).
check origin [expr {[kv getOrigin x] == 500000 && abs([kv getOrigin y] - 3780000) < 0.1}] "[kv getOrigin x] [kv getOrigin y]"
foreach entry [.side.objects get 0 end] { kv explainobject [lindex $entry 0] }
puts DONE
exit 0
TCL
expect_done 3
expect_err_line "The origin line of wild.pts holds a number that is not finite; the export is refused"
expect_err_line "The first line of nan.asc, the origin of its soundings, holds a number that is not finite; the file is refused"
expect_err_line "The first line of inf.asc, the origin of its soundings, holds a number that is not finite; the file is refused"
expect_out "INFO:GeoRef:	500000.000000, 3779999.923706, 0.000000"
expect_out "INFO:GeoRef:	500000.000000, 4200000.000000, 0.000000"
finish
