#!/usr/bin/env bash
# A whole-globe grid of 2-degree cells as climate tools write it (NetCDF by
# ncgen: longitude and latitude axes, no coordinate system, four variables)
# opened beside a local survey in UTM 32N shows the part of the globe the
# zone can hold, warped as GDAL warps that part, with a note saying it was
# cut and to what, and the note naming the variable read; opened alone, it
# takes its centre's zone and is cut to it.  A grid wholly outside the
# scene's zone is refused, and still says which variable it read.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
command -v gdalwarp >/dev/null || { echo "SKIP: gdal-bin missing"; exit 77; }
command -v ncgen >/dev/null || { echo "SKIP: ncgen missing (netcdf-bin)"; exit 77; }

/usr/bin/python3 - "$data" <<'PY'
import math, sys
d = sys.argv[1]
def cdl(name, variables, lon0, lat0, cell, cols, rows):
    lon = [lon0 + cell * (i + 0.5) for i in range(cols)]
    lat = [lat0 + cell * (j + 0.5) for j in range(rows)]
    s = "netcdf %s {\ndimensions:\n lat = %d ;\n lon = %d ;\nvariables:\n" % (name, rows, cols)
    s += ' double lat(lat) ;\n  lat:units = "degrees_north" ;\n  lat:standard_name = "latitude" ;\n'
    s += ' double lon(lon) ;\n  lon:units = "degrees_east" ;\n  lon:standard_name = "longitude" ;\n'
    for v in variables:
        s += ' float %s(lat, lon) ;\n  %s:units = "m" ;\n' % (v, v)
    s += "data:\n lat = %s ;\n lon = %s ;\n" % (", ".join(map(repr, lat)), ", ".join(map(repr, lon)))
    for k, v in enumerate(variables):
        vals = ["%g" % (-1000 * (k + 1) + 40 * math.sin(i / 7.0) * math.cos(j / 5.0) + 3 * j - 2 * i)
                for j in range(rows) for i in range(cols)]
        s += " %s = %s ;\n" % (v, ", ".join(vals))
    open("%s/%s.cdl" % (d, name), "w").write(s + "}\n")
cdl("globe", ["sst", "anom", "ice", "depth"], -180.0, -90.0, 2.0, 180, 90)
cdl("east", ["temp", "salt"], 100.0, 10.0, 0.5, 20, 20)
with open("%s/bathy.asc" % d, "w") as f:
    f.write("ncols 40\nnrows 30\nxllcorner 600000.0\nyllcorner 5100000.0\ncellsize 50\n")
    for r in range(30):
        f.write(" ".join("%.3f" % (-1660.33 + 20.0 * c + 9.0 * r) for c in range(40)) + "\n")
PY
ncgen -o "$data/globe.nc" "$data/globe.cdl" || echo "ncgen failed"
ncgen -o "$data/east.nc" "$data/east.cdl" || echo "ncgen failed"
gdal_translate -q -a_srs EPSG:32632 -ot Float32 "$data/bathy.asc" "$data/bathy.tif" || echo "gdal_translate failed"
# GDAL's own warp of the part UTM 32 holds (longitudes 0 to 18, latitudes
# 80 S to 84 N), and the middles of some of its cells in the zone's metres.
gdal_translate -q -of VRT -projwin 0 84 18 -80 -a_srs EPSG:4326 "NETCDF:\"$data/globe.nc\":sst" "$data/part.vrt" ||
  echo "gdal_translate failed"
gdalwarp -q -t_srs "+proj=utm +zone=32 +datum=WGS84" -r bilinear -ot Float32 -dstnodata nan -et 0 \
  "$data/part.vrt" "$data/part32.tif" || echo "gdalwarp failed"
points=$(gdalinfo -json "$data/part32.tif" | /usr/bin/python3 -c '
import json, sys
info = json.load(sys.stdin)
gt = info["geoTransform"]
w, h = info["size"]
print(" ".join("%r %r" % (gt[0] + (c + 0.5) * gt[1], gt[3] + (r + 0.5) * gt[5])
               for c, r in [(w // 2, h // 2), (1, h // 3), (w - 2, 2 * h // 3), (w // 2, 5), (w // 3, h - 6)]))')

kv_tcl data="$data" points="$points" <<'TCL'
proc told {} {
    set lines [list [.status cget -text]]
    foreach entry [lrange $::messageList $::messagesBefore end] { lappend lines [lindex $entry 2] }
    return [join $lines \n]
}
proc lastName {} { return [lindex [lindex [.side.objects get 0 end] end] 2] }
# A world height at (x, y) as getat answers it (above the scene origin's z).
proc worldAt {name x y} {
    set h [kv tellObject $name getat [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}]]
    if {$h == -1e7} { return hole }
    return [expr {$h + [kv getOrigin z]}]
}
proc gdalAt {file x y} { return [lindex [exec gdallocationinfo -valonly -geoloc $file $x $y] 0] }

# Beside a survey in UTM 32N: the part of the globe the zone holds.
kv loadobject $data/bathy.tif
set ::messagesBefore [llength $::messageList]
kv loadobject $data/globe.nc
set said [told]
check beside-loaded [expr {[.side.objects size] == 2}] $said
check beside-variable-said [string match {*reading NETCDF:*globe.nc*:sst*} $said] $said
check beside-cut-said [string match "*globe.nc: reaches beyond what the scene's UTM zone 32 can hold:\
 only its part from longitude 0 to 18 and latitude -80 to 84 is read*" $said] $said
set worst 0
set n 0
foreach {x y} $points {
    set want [gdalAt $data/part32.tif $x $y]
    set got [worldAt [lastName] $x $y]
    if {$got eq {hole} || abs($got - $want) > 0.01} { set worst "$x $y: $got, GDAL $want"; break }
    incr n
}
check beside-heights-as-gdal [expr {$worst eq 0 && $n == 5}] $worst

# Opened alone: its centre's zone (31), and the part that zone holds.
clearAll
set ::messagesBefore [llength $::messageList]
kv loadobject $data/globe.nc
set said [told]
check alone-loaded [expr {[.side.objects size] == 1}] $said
check alone-cut-said [string match "*reaches beyond what the scene's UTM zone 31 can hold:\
 only its part from longitude -6 to 12 and latitude -80 to 84 is read*" $said] $said
check alone-variable-said [string match {*reading NETCDF:*globe.nc*:sst*} $said] $said

# Wholly outside the zone: refused, and the variable is still named.
clearAll
kv loadobject $data/bathy.tif
set ::messagesBefore [llength $::messageList]
kv loadobject $data/east.nc
set said [told]
check outside-refused [expr {[.side.objects size] == 1}] $said
check outside-said [string match "*east.nc: lies wholly outside what the scene's UTM zone 32 can hold*" $said] $said
check outside-variable-said [string match {*reading NETCDF:*east.nc*:temp*} $said] $said
exit 0
TCL
expect_rc 0
expect_checks 10
finish
