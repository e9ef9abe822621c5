#!/usr/bin/env bash
# The camera in the running viewer: the centre of interest projects to the
# window centre, the eye stands 2,100 units before it, unprojection returns
# what projection gave, the height exaggeration reaches its Tcl variable, and
# a sample object seen from above is drawn where the view puts it.
. "$(dirname "$0")/lib.sh"

kv_use_conf "$KV_TMP/conf"
sample="$KV_TMP/arrow.sample"
printf 'An arrow\n100 200 0\n' >"$sample"
shot="$KV_TMP/shot.png"

kv_tcl sample="$sample" shot="$shot" <<'TCL'
update
pause 300
set w [winfo width .glwindow]
set h [winfo height .glwindow]
lassign [.glwindow plotPoint world 0 0 0] cx cy cd
puts [format "centre=%.2f %.2f %.6f" [expr {$cx - $w / 2.0}] [expr {$cy - $h / 2.0}] $cd]
puts [format "eye=%.1f %.1f %.1f" {*}[.glwindow getEyepoint]]
lassign [.glwindow plotPoint world 30 40 0] px py pd
lassign [.glwindow plotPoint screen $px $py $pd] ux uy uz
puts [format "roundtrip=%.2f %.2f %.2f" $ux $uy $uz]
puts "nothing=[.glwindow plotPoint screen 5 5 1.0]"
puts "far=[.glwindow distanceToFarPlane]"
.glwindow setHeightExaggeration 2
puts "exaggeration=$heightExaggeration"
.glwindow setHeightExaggeration 1
kv loadobject $sample
kv posable set Window.main Cp -40
kv posable set Window.main Cs 20
.glwindow keyboard 10 10 0 w 0 119
pause 300
.glwindow idleCallBack
pause 300
exec xwd -id [winfo id .glwindow] -silent | convert xwd:- $shot
exit 0
TCL
expect_rc 0
# The depth of the centre of interest: 2,100 units from the eye in a volume
# from 1,600 to 61,600.
expect_line "centre=0.00 0.00 0.244444"
expect_line "eye=0.0 -2100.0 0.0"
expect_line "roundtrip=30.00 40.00 0.00"
expect_line "nothing="
expect_line "far=60000.000000"
expect_line "exaggeration=2.000000"
expect_no_out "bgerror"

# The arrow's grey (0.8) lines are on the screen, around the window centre.
checks=$((checks + 1))
grey=$(convert "$shot" -gravity center -crop 200x200+0+0 +repage -fuzz 8% -fill white -opaque '#cccccc' \
  -fill black +opaque white -format '%[fx:int(mean*w*h)]' info: 2>/dev/null)
if [ "${grey:-0}" -lt 150 ]; then
  echo "FAIL: the sample object is not drawn at the window centre ($grey grey pixels)"
  failures=$((failures + 1))
fi
finish
