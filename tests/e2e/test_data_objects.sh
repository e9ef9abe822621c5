#!/usr/bin/env bash
# Tabular data over terrain through the running viewer: the demo track
# (.gdl) and sites (.gdp) made by their generator, and a patch of triangles
# (.gdt), drawn over the demo seafloor; a click on a site names the record
# to the script and shows its text; a wrapper rides the track and a view
# coupled to it follows.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data"
python3 "$KV_ROOT/data/make_tracks.py" "$data"
# A magenta plate of two strips, 300 m above the floor of the plain.
python3 - "$data/plate.gdt" <<'PY'
import sys
z = 1400.0
with open(sys.argv[1], "w") as out:
    out.write("BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE M\nNORMALS UP\nLOCAL_ORIGIN 500000 7000000 -4500\n")
    for y0 in (4000.0, 6500.0):
        out.write("NEW 4\n")
        for x, y in ((26000, y0), (26000, y0 + 2500), (31000, y0), (31000, y0 + 2500)):
            out.write("%f %f %f\n" % (x, y, z))
PY
cat >"$data/survey.zeb" <<'ZEB'
textures
seafloor.clut depths*
objects
seafloor.gutm seafloor default
track.gdl track default
sites.gdp sites default
plate.gdt plate default
end
ZEB

shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl data="$data" shots="$shots" <<'TCL'
proc userEvent {args} { puts "userEvent $args" }
proc fraction {file expr} {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    return [exec convert $file -crop ${w}x${h}+$ox+$oy +repage -fx $expr -format {%[fx:mean]} info:]
}
kv loadobject $data/survey.zeb
kv posable set Window.main xyzphs 18000 14000 -2500 50 20 0.035
.glwindow setHeightExaggeration 3
.glwindow bgcolor #000000
check listed [expr {[llength [.side.objects get 0 end]] == 4}] [.side.objects get 0 end]
afterRefined 2500 {
    snap $shots/data.png
    set yellow [fraction $shots/data.png {(r>0.5&&g>0.5&&b<0.25)?1:0}]
    set magenta [fraction $shots/data.png {(r>0.3&&b>0.3&&g<0.6*r&&g<0.6*b)?1:0}]
    set red [fraction $shots/data.png {(r>0.45&&g<0.5*r&&b<0.5*r)?1:0}]
    check track-drawn [expr {$yellow > 0.0003}] $yellow
    check plate-drawn [expr {$magenta > 0.003}] $magenta
    check site-drawn [expr {$red > 0.00003}] $red
    # A click on the cube of site 2 names that record and shows its text.
    lassign [.glwindow plotPoint world 22300 15000 [expr {2482.4 + 300}]] sx sy
    set sx [expr {int($sx)}]
    set sy [expr {int($sy)}]
    .glwindow mouse $sx $sy 0 1 0
    .glwindow mouse $sx $sy 0 1 1
    update
    check info-text [string match {Rift_Axis*--- Generic Info:---*} [.side.info get 1.0 end]] [.side.info get 1.0 end]
    # A wrapper rides the track, and the view coupled to it follows.
    kv posable create .Posable rider translate_wrapper
    check kind [expr {[kv posable type rider] eq {translate_wrapper}}] [kv posable type rider]
    kv tellObject rider attachTo Object.track
    kv tellObject rider index set 60
    lassign [kv posable get rider xyz] x y z
    check ride-x [near $x 18000 0.5] $x
    check ride-y [near $y 19242.6 0.5] $y
    kv posable couple Window.main to rider T
    set before [lindex [kv posable get Window.main x] 0]
    kv tellObject rider index set 80
    set after [lindex [kv posable get Window.main x] 0]
    check view-follows [near [expr {$after - $before}] 5000 1] [list $before $after]
    # A path animator steps the wrapper along the track on every idle tick
    # and carries its own target with it.
    kv posable create .Posable probe translate
    kv animator create .Animator ride PathAnimator probe rider
    kv tellObject .Animator.ride effect xyz
    kv tellObject .Animator.ride speed 0.5
    set start [kv tellObject rider index get]
    after 600 {set ::rode 1}
    vwait ::rode
    set now [kv tellObject rider index get]
    check path-steps [expr {$now >= $start + 2}] [list $start $now]
    lassign [kv posable get rider xyz] rx ry rz
    lassign [kv posable get probe xyz] px py pz
    check path-carries [expr {abs($px - $rx) < 200 && abs($py - $ry) < 200}] [list $rx $ry $px $py]
    kv animator delete ride
    kv tellObject rider index set 500
    update
    puts DONE
    exit 0
}
TCL
expect_checks 11
expect_line DONE
expect_out "Loading track.gdl ... "
expect_out "Loading sites.gdp ... "
expect_line "userEvent objectSelected .Posable.Object.sites 2"
expect_line "userEvent interpolationBounds .Posable.rider"
cp "$shots/data.png" "${KV_BUILD:-$KV_TMP}/data_objects.png" 2>/dev/null || true
finish
