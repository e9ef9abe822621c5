#!/usr/bin/env bash
# The texts a user reads about a place in a southern UTM scene give the
# zone's own northing with the zone named, as the position readout does:
# the object information of Explain and of a click on the terrain.  What
# scripts read stays the scene's internal frame: the GeoRef numbers and
# kv getOrigin (a northern frame holds the south at negative northings).
# A northern scene's texts are as they were.  Grids written by GDAL.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
src="$KV_TEST_DATA/gdal/depths_utm.tif"
# 2 km square, zone 19 south, northings 9,119,000 to 9,121,000.
gdal_translate -q -of GTiff -a_srs EPSG:32719 -a_ullr 500000 9121000 502000 9119000 -outsize 40 40 "$src" "$data/south.tif"
gdal_translate -q -of GTiff -a_srs EPSG:32619 -a_ullr 500000 4501000 502000 4499000 -outsize 40 40 "$src" "$data/north.tif"

kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
set dy 0
proc lastId {} { return [lindex [lindex [.side.objects get 0 end] end] 0] }
proc panel {} { return [.side.info get 1.0 end] }
proc clearInfo {} { .side.info configure -state normal; .side.info delete 1.0 end; .side.info configure -state disabled }
proc field {text name} {
    foreach line [split $text \n] { if {[string match "$name:*" $line]} { return [string trim [string range $line [string length $name:] end]] } }
    return {}
}
# The object's lines: Explain's, then a click on the middle of the view.
proc texts {file} {
    kv openobject $::data/$file
    clearInfo
    kv explainobject [lastId]
    set explained [panel]
    # The click waits for the framed view to be drawn, as a user's would.
    set ::settled 0
    afterRefined 300 {set ::settled 1}
    vwait ::settled
    clearInfo
    xclick .glwindow [expr {[winfo width .glwindow] / 2}] [expr {[winfo height .glwindow] / 2 + $::dy}]
    # Apart from the last click, which would otherwise end a double click.
    incr ::dy 15
    waitFor {string match *GeoRef:* [panel]} 10000
    return [list $explained [panel]]
}
afterRefined 300 {
    lassign [texts south.tif] explained picked
    set origin [kv getOrigin y]
    # The frame is zone 19's northern one: the internal northing is the
    # zone's own less 10,000 km, and scripts keep reading it so.
    check origin-internal [expr {$origin < -870000 && $origin > -890000}] $origin
    foreach {what text} [list explain $explained pick $picked] {
        set geoRef [split [field $text GeoRef] ,]
        check $what-georef-internal [expr {[llength $geoRef] == 3 && [lindex $geoRef 1] < 0}] $text
        check $what-place [string match {UTM 19S 500*.?? E 91?????.?? N, *} [field $text Place]] $text
        # The place is the GeoRef point, told in the zone's own northing.
        unset -nocomplain shown
        regexp { E ([0-9.]+) N} [field $text Place] -> shown
        check $what-place-is-georef [expr {[info exists shown] && abs($shown - 10000000 - [lindex $geoRef 1]) < 0.01}] $text
    }
    clearAll
    whenTrue {[.side.objects size] == 0} {
        afterRefined 300 {
            lassign [texts north.tif] explained picked
            foreach {what text} [list explain $explained pick $picked] {
                check north-$what-georef [string match {500025.000000, 4499025.000000, *} [field $text GeoRef]] $text
                check north-$what-no-place [expr {[field $text Place] eq {}}] $text
            }
            puts DONE
            exit 0
        }
    }
}
TCL
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 11
finish
