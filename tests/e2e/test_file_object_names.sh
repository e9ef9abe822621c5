#!/usr/bin/env bash
# Every reader names the object it loads after its file, each dot turned
# into an underscore, so `kv tellObject NAME ...` reaches it by that name;
# the object's id keeps working too.  The files are the format examples of
# the docs/ pages, one of each kind that names itself after its file (a
# .vip marker names itself after its id and is not here).
. "$(dirname "$0")/lib.sh"
kv_use_conf
ex="$KV_TMP/ex"
mkdir -p "$ex"
/usr/bin/python3 "$KV_ROOT/tests/e2e/readme_examples.py" "$ex" "$KV_ROOT/README.md" "$KV_ROOT"/docs/*.md >/dev/null
mkdir -p "$ex/photos"
convert -size 64x48 gradient:red-blue "$ex/photos/photo_0.ppm"
# A file name with two dots: both become underscores.
cp "$ex/export.pts" "$ex/line.2.pts"

kv_tcl_file ex="$ex" <<'TCL'
cd $ex
# Waits until the Objects list holds n rows; answers its last row.
proc lastRowOf {n} {
    set deadline [expr {[clock milliseconds] + 20000}]
    while {[.side.objects size] < $n && [clock milliseconds] < $deadline} {
        after 20 {set ::tick 1}
        vwait ::tick
    }
    return [lindex [.side.objects get 0 end] end]
}
after 300 {
    set n 0
    foreach file {hills.gutm survey.sss ship.sws export.pts line.2.pts track.asc sites.point
                  fan.strip path.tube probe.sample water.ctn box.cga sites.gdp line.gdl
                  sheet.gdt photos.img} {
        set name [string map {. _} $file]
        kv loadobject $file
        set row [lastRowOf [incr n]]
        check listed-$file [string match "* - $name" $row] $row
        set told [catch {kv tellObject $name list} answer]
        check told-$file [expr {$told == 0}] $answer
        set id [lindex $row 0]
        # A script that reaches the object by its id still does.
        set hidden [catch {kv hideobject $id} answer]
        check by-id-$file [expr {$hidden == 0}] $answer
    }
    puts DONE
    exit 0
}
TCL
expect_checks 48
expect_line DONE
expect_no_out "bgerror"
finish
