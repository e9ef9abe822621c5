#!/usr/bin/env bash
# Grids as a GIS user's tools write them, read back through the running
# viewer: a land grid loaded after the bathymetry of the same place answers
# getat with GDAL's heights by the one rule every object follows (above the
# scene origin's z); a grid whose sea is its minimum draws that sea in the
# lowest band's colour; heights in feet are converted to metres and the
# window says so; NetCDF variables are named, chosen and placed.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
command -v gdal_translate >/dev/null || { echo "SKIP: gdal-bin missing"; exit 77; }
command -v ncgen >/dev/null || { echo "SKIP: ncgen missing (netcdf-bin)"; exit 77; }

# Bathymetry and land of one place (UTM 32N), 50 m cells, neither a plane:
# the land's cells lie on the bathymetry's, its heights far above the
# bathymetry's deepest, so a rule that mixed the two z origins is seen.
# A DEM whose sea (its west half) is 0, also its minimum.
/usr/bin/python3 - "$data" <<'PY'
import math, sys
d = sys.argv[1]
def write(name, x0, y0, cols, rows, value):
    with open("%s/%s" % (d, name), "w") as f:
        f.write("ncols %d\nnrows %d\nxllcorner %r\nyllcorner %r\ncellsize 50\n" % (cols, rows, x0, y0))
        for r in range(rows):
            f.write(" ".join("%.3f" % value(c, r) for c in range(cols)) + "\n")
write("bathy.asc", 600000.0, 5100000.0, 40, 30,
      lambda c, r: -1660.33 + 20.0 * c + 9.0 * r + 60.0 * math.sin(c / 3.0) * math.cos(r / 4.0))
write("land.asc", 601000.0, 5100500.0, 20, 16,
      lambda c, r: 1800.0 + 31.0 * c - 17.0 * r + 90.0 * math.cos(c / 2.0) * math.sin(r / 3.0))
write("sea0.asc", 600000.0, 5100000.0, 40, 30, lambda c, r: 0.0 if c < 20 else 10.0 * (c - 19) + r)
PY
t() { gdal_translate -q "$@" || echo "gdal_translate $* failed"; }
t -a_srs EPSG:32632 -ot Float32 "$data/bathy.asc" "$data/bathy.tif"
t -a_srs EPSG:32632 -ot Float32 "$data/land.asc" "$data/land.tif"
t -a_srs EPSG:32632 -ot Float32 "$data/sea0.asc" "$data/sea0.tif"
# Heights in feet: the bathymetry with GDAL's own unit tags (international
# and US survey feet).
cp "$data/bathy.tif" "$data/bathy_ft.tif"
cp "$data/bathy.tif" "$data/bathy_usft.tif"
gdal_edit.py -units ft "$data/bathy_ft.tif" || echo "gdal_edit.py failed"
gdal_edit.py -units "US survey foot" "$data/bathy_usft.tif" || echo "gdal_edit.py failed"
# NetCDF as climate tools write it (ncgen): longitude and latitude axes and
# no coordinate system; four variables of one band each on a grid of
# one-degree cells (too wide for corners alone to look like degrees), and
# two variables of three time steps each on a small one.
{
  /usr/bin/python3 - "$data" <<'PY'
import sys
d = sys.argv[1]
def cdl(name, variables, steps, lon0, lat0, cell, cols, rows):
    lon = [lon0 + cell * (i + 0.5) for i in range(cols)]
    lat = [lat0 + cell * (j + 0.5) for j in range(rows)]
    s = "netcdf %s {\ndimensions:\n" % name
    if steps: s += " time = %d ;\n" % steps
    s += " lat = %d ;\n lon = %d ;\nvariables:\n" % (rows, cols)
    s += ' double lat(lat) ;\n  lat:units = "degrees_north" ;\n  lat:standard_name = "latitude" ;\n'
    s += ' double lon(lon) ;\n  lon:units = "degrees_east" ;\n  lon:standard_name = "longitude" ;\n'
    if steps: s += ' double time(time) ;\n  time:units = "days since 2000-01-01" ;\n'
    for v in variables:
        s += ' float %s(%slat, lon) ;\n  %s:units = "m" ;\n' % (v, "time, " if steps else "", v)
    s += "data:\n lat = %s ;\n lon = %s ;\n" % (", ".join(map(repr, lat)), ", ".join(map(repr, lon)))
    if steps: s += " time = %s ;\n" % ", ".join(str(t) for t in range(steps))
    for k, v in enumerate(variables):
        vals = ["%g" % (-1000 * (k + 1) - 10 * t + 3 * j - 2 * i)
                for t in range(steps or 1) for j in range(rows) for i in range(cols)]
        s += " %s = %s ;\n" % (v, ", ".join(vals))
    open("%s/%s.cdl" % (d, name), "w").write(s + "}\n")
cdl("four", ["sst", "anom", "ice", "depth"], 0, 4.0, 40.0, 1.0, 10, 8)
cdl("steps", ["temp", "salt"], 3, 9.0, 46.0, 0.01, 30, 20)
PY
  ncgen -o "$data/four.nc" "$data/four.cdl" || echo "ncgen failed"
  ncgen -o "$data/steps.nc" "$data/steps.cdl" || echo "ncgen failed"
}

kv_tcl data="$data" <<'TCL'
proc lastName {} { return [lindex [lindex [.side.objects get 0 end] end] 2] }
proc gdalAt {file x y} { return [lindex [exec gdallocationinfo -valonly -geoloc $file $x $y] 0] }
# What a user reads with getat at world (x, y), made a world height by the
# rule the README gives: the answer is above the scene origin's z.
proc worldAt {name x y} {
    set h [kv tellObject $name getat [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}]]
    if {$h == -1e7} { return hole }
    return [expr {$h + [kv getOrigin z]}]
}

# The second grid of a scene answers by the same rule as the first.
kv loadobject $data/bathy.tif
kv loadobject $data/land.tif
check two-listed [expr {[.side.objects size] == 2}] [.side.objects get 0 end]
set worst 0
foreach {c r} {0 0  19 15  7 3  12 9  3 14  16 1} {
    set x [expr {601000 + ($c + 0.5) * 50}]
    set y [expr {5101300 - ($r + 0.5) * 50}]
    set want [gdalAt $data/land.tif $x $y]
    set got [worldAt land_tif $x $y]
    if {$got eq {hole} || abs($got - $want) > 0.01} { set worst "$c $r: $got, GDAL $want"; break }
}
check second-grid-heights [expr {$worst eq 0}] $worst
set want [gdalAt $data/bathy.tif 600525 5101075]
set got [worldAt bathy_tif 600525 5101075]
check first-grid-heights [expr {$got ne {hole} && abs($got - $want) < 0.01}] "$got, GDAL $want"

# A sea at the grid's minimum takes the lowest band's colour, as land a
# little above it does, not the other end of the table (cyan).
clearAll
kv loadobject $data/sea0.tif
kv posable set Window.main xyzphs 1000 750 1500 90 0 0.2
.glwindow bgcolor #000000
afterRefined 2500 {
    snap $::data/sea0.png
    proc hueAt {x y} {
        set z [expr {[worldAt sea0_tif $x $y] - [kv getOrigin z]}]
        lassign [.glwindow plotPoint world [expr {$x - [kv getOrigin x]}] [expr {$y - [kv getOrigin y]}] $z] sx sy
        return [regionMean $::data/sea0.png [expr {int($sx) - 2}] [expr {int($sy) - 2}] 5 5]
    }
    # The sea at 0 in the west: the lowest band's purple (160 100 160,
    # shaded), not the table's first colour (100 255 255, cyan).
    lassign [hueAt 600400 5101400] r g b
    check sea-lowest-band [expr {$r > $g + 0.1 && $b > $g + 0.1 && abs($r - $b) < 0.05}] "$r $g $b"
    next1
}

# Heights in feet come out in metres, and the window says so.
proc next1 {} {
    foreach {file factor unit} [list bathy_ft.tif 0.3048 ft bathy_usft.tif [expr {1200.0 / 3937}] {US survey foot}] {
        clearAll
        kv loadobject $::data/$file
        set said [.status cget -text]
        check $file-said [string match "*heights in feet (\"$unit\") are converted to metres*" $said] $said
        set name [string map {. _} $file]
        set worst 0
        foreach {x y} {600025 5101475  601975 5100025  600825 5100775} {
            set want [expr {[gdalAt $::data/$file $x $y] * $factor}]
            set got [worldAt $name $x $y]
            if {$got eq {hole} || abs($got - $want) > 0.01} { set worst "$x $y: $got, GDAL $want m"; break }
        }
        check $file-metres [expr {$worst eq 0}] $worst
    }
    check netcdf-made [file exists $::data/four.nc] "ncgen wrote no four.nc"
    # Four variables: the first is read, named in the window, its axes of
    # longitude and latitude taken as geographic (cells of a degree, some
    # 80 km, not a metre).
    clearAll
    set ::messagesBefore [llength $::messageList]
    kv loadobject $::data/four.nc
    set said [told]
    check four-variable-said [string match {*holds several rasters; reading NETCDF:*four.nc*:sst*} $said] $said
    check four-geographic [string match {*taken as geographic*} $said] $said
    clearObjectInfo
    kv explainobject [lindex [lindex [.side.objects get 0 end] end] 0]
    set cell [lindex [infoField Resolution] 0]
    check four-cells [expr {$cell ne {} && $cell > 10000}] "[.side.info get 1.0 end]"
    # Two variables of three time steps: the first band of the first.
    clearAll
    set ::messagesBefore [llength $::messageList]
    kv loadobject $::data/steps.nc
    set said [told]
    check steps-loaded [expr {[.side.objects size] == 1}] $said
    check steps-variable-said [string match {*reading NETCDF:*steps.nc*:temp*} $said] $said
    check steps-band-said [string match {*holds 3 bands; band 1 is taken as heights*} $said] $said
    # A variable chosen by its GDAL name.
    clearAll
    set ::messagesBefore [llength $::messageList]
    kv loadobject "NETCDF:\"$::data/steps.nc\":salt"
    set said [told]
    check salt-loaded [expr {[.side.objects size] == 1}] $said
    set name [lindex [lindex [.side.objects get 0 end] end] 2]
    lassign [exec gdaltransform -s_srs {+proj=longlat +datum=WGS84} -t_srs {+proj=utm +zone=32 +datum=WGS84} \
                 -output_xy << {9.155 46.105}] x y
    set got [worldAt $name $x $y]
    set want [gdalAt "NETCDF:\"$::data/steps.nc\":salt" 9.155 46.105]
    check salt-heights [expr {$got ne {hole} && abs($got - $want) < 1.0}] "$got, GDAL $want"
    exit 0
}
# Everything the window told since the scene was cleared: the status line
# and every warning Help > Messages lists (the status line shows the first).
proc told {} {
    set lines [list [.status cget -text]]
    foreach entry [lrange $::messageList $::messagesBefore end] { lappend lines [lindex $entry 2] }
    return [join $lines \n]
}
proc infoField {field} {
    foreach line [split [.side.info get 1.0 end] \n] {
        if {[string match "$field:*" $line]} { return [string trim [string range $line [string length $field]+1 end]] }
    }
    return {}
}
TCL
expect_rc 0
expect_checks 16
finish
