#!/usr/bin/env bash
# A large photograph draped over terrain through its world file looks the
# same whether the decoder process streams it into the texture band by band
# (the viewer's way with JPEG and TIFF files) or the viewer takes it whole
# from its decoder before it is drawn (as it does once more pictures wait to
# be drawn than decoders may wait: four small pictures loaded after it):
# every pixel of a view of the whole terrain and of a close view, where a
# texel covers about a pixel, for a JPEG and a TIFF (4096 x 4096, fitted into
# their texture by the border, eight bands).  A viewer without kv-decode
# beside it refuses the photograph, saying why, and reads nothing itself.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data"
# 4096 x 4096 pixels over the grid's 36 x 30 km from its north-west corner.
convert -size 1024x1024 -seed 9 plasma:fractal -attenuate 0.4 +noise Gaussian -resize 4096x4096! \
  -type truecolor "$data/photo.ppm"
cjpeg -quality 92 "$data/photo.ppm" >"$data/photo.jpg"
pamtotiff "$data/photo.ppm" >"$data/photo.tif" 2>/dev/null
rm -f "$data/photo.ppm"
for ext in jgw tfw; do
  printf '8.7890625\n0.0\n0.0\n-7.32421875\n500000.0\n7030000.0\n' >"$data/photo.$ext"
done

# A viewer without its decoder: the program alone, in a folder of its own.
alone="$KV_TMP/alone"
mkdir -p "$alone"
cp "$KV_BIN" "$alone/korvel3d"
viewer=$KV_BIN
for i in 1 2 3 4; do convert -size 16x16 xc:gray "$data/small$i.jpg"; done

shots="$KV_TMP/shots"
mkdir -p "$shots"
# drape NAME WORLDFILE VIEWER BEFORE AFTER: shots NAME-far.png and
# NAME-near.png of the terrain draped with the picture of WORLDFILE, the
# texture lines BEFORE loaded before it and AFTER after it.
drape() {
  # The same scene file each time: the status line names it.
  printf 'textures\n%s%s photo\n%sobjects\nseafloor.gutm seafloor photo\nend\n' "$4" "$2" "$5" >"$data/drape.zeb"
  KV_BIN=$3 kv_tcl data="$data" shots="$shots" name="$1" <<'TCL'
kv loadobject $data/drape.zeb
.glwindow setHeightExaggeration 3
.glwindow bgcolor #000000
# The whole terrain small, then at a slant, then close (a texel about a
# pixel): the deep mipmap levels, all of them, and level 0.
set views {far {18000 15000 -2500 90 0 0.008} slant {18000 14000 -2500 50 20 0.035} near {15000 16000 1250 90 0 0.25}}
proc shoot {views} {
    if {![llength $views]} {
        puts DONE
        exit 0
    }
    lassign $views view place
    kv posable set Window.main xyzphs {*}$place
    afterRefined 2500 [list apply {{view rest} {
        snap $::shots/$::name-$view.png
        shoot $rest
    }} $view [lrange $views 2 end]]
}
shoot $views
TCL
  expect_line DONE
}

for ext in jpg tif; do
  world=$([ $ext = jpg ] && echo photo.jgw || echo photo.tfw)
  # The same four small pictures in both: before the photograph, they
  # leave its decoder streaming; after it, it is taken whole.
  smalls="$(printf 'small%d.jpg small%d\n' 1 1 2 2 3 3 4 4)"$'\n'
  drape streamed-$ext $world "$viewer" "$smalls" ""
  expect_err_line "Loading $data/photo.$ext"
  drape whole-$ext $world "$viewer" "" "$smalls"
  KV_BIN="$alone/korvel3d" kv_tcl data="$data" ext=$ext <<'TCL'
catch {kv loadobject $data/photo.$ext}
puts "status: [.status cget -text]"
puts "objects: [.side.objects size]"
exit 0
TCL
  expect_err_line "kv-decode is not beside this program"
  expect_out "status: Load failed: $data/photo.$ext"
  expect_out "the decoder kv-decode is not beside this program"
  expect_line "objects: 0"
  for view in far slant near; do
    # The view shows the picture: not the black of an empty window.
    mean=$(convert "$shots/streamed-$ext-$view.png" -crop 120x120+340+270 -format '%[fx:mean]' info:)
    checks=$((checks + 1))
    if ! awk -v m="$mean" 'BEGIN { exit !(m > 0.15) }'; then
      echo "FAIL: the $view view of the $ext drape is dark ($mean)"
      failures=$((failures + 1))
    fi
    # The 3-D view only: the lists beside it hold the textures in their
    # order of loading.
    for run in streamed whole; do
      convert "$shots/$run-$ext-$view.png" -crop 790x600+4+36 +repage "$KV_TMP/$run-view.png"
    done
    differ=$(compare -metric AE "$KV_TMP/streamed-view.png" "$KV_TMP/whole-view.png" null: 2>&1)
    checks=$((checks + 1))
    if [ "$differ" != 0 ]; then
      echo "FAIL: the $view view of the $ext drape differs in $differ pixels"
      failures=$((failures + 1))
    fi
  done
done
cp "$shots"/*.png "${KV_BUILD:-$KV_TMP}/" 2>/dev/null || true
finish
