#!/usr/bin/env bash
# A file loaded into a scene where the view shows nothing of it: the status
# line says how far and which way it lies and that Frame shows it, and a
# file that lands in the view gets the plain "Loaded".  Files written by
# GDAL, loaded into the demo through the File > Load dialog (real keys) and
# kv openobject (what the dialog calls).
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
grid="$KV_TEST_DATA/gdal/depths_utm.tif"
tif() { gdal_translate -q -of GTiff -a_srs EPSG:32619 -a_ullr "$1" "$2" "$3" "$4" -outsize 20 20 "$grid" "$data/$5"; }
# Over the demo's seafloor (500000..536000 E, 7000000..7030000 N).
tif 515000 7016000 517000 7014000 near.tif
# 566 km west and 566 km north of the seafloor's middle (800 km north-west).
tif -49000 7581000 -47000 7579000 farnw.tif
# 120 km east of it, level with it.
tif 637000 7016000 639000 7014000 fareast.tif
# Beside farnw.tif: in the view once Frame has shown the far files.
tif -47000 7581000 -45000 7579000 besidenw.tif

kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc status {} {return [.status cget -text]}
set outside {of the view, outside it; Frame (F) shows it}
afterRefined 500 {
    kv openobject $data/near.tif
    check near [expr {[status] eq {Loaded near.tif}}] [status]
    focus -force .glwindow
    pollSteps {1 {
        exec xdotool key ctrl+o
    }} {{[dialogUp .__tk_filedialog]} {
        exec xdotool type --delay 5 $data/farnw.tif
        exec xdotool key Return
    }} {{[string match {Loaded farnw.tif*} [status]]} {
        check far-north-west [string match "Loaded farnw.tif: 8?? km north-west $outside" [status]] [status]
        kv openobject $data/fareast.tif
        check far-east [string match "Loaded fareast.tif: 1?? km east $outside" [status]] [status]
        # What the message promises: View > Frame brings the far files into
        # the view, and a file loaded there is then told as plainly loaded.
        check frame-menu [xmenu View Frame]
    }} {1 {
        afterRefined 300 {
            kv openobject $data/besidenw.tif
            check framed-in-view [expr {[status] eq {Loaded besidenw.tif}}] [status]
            puts DONE
            exit 0
        }
    }}
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/demo.zeb"
expect_done 5
finish
