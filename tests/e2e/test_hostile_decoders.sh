#!/usr/bin/env bash
# Files that crash, stall or exhaust the libraries behind the GDAL, TIFF and
# JPEG readers, opened through -f and through "kv loadobject": a NetCDF-4
# file that kills libhdf5 with SIGSEGV (tests/data/hostile/crash.nc), a
# NetCDF of 2 KB for which GDAL asks gigabytes (big.nc), a GDAL virtual
# raster whose source is a FIFO (refused as the decoder opens it, which
# would otherwise wait on it until its time limit), a GeoTIFF whose cells need more memory than the decoder is given,
# and a TIFF and a JPEG that claim pictures larger than the reader takes.
# Each is refused, the window's status line naming the file and what
# happened; the viewer lives on and draws a good grid loaded afterwards in
# its colour table's colours.  The limits follow KV_HELPER_SECONDS and
# KV_HELPER_MEMORY_MB.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data" "$KV_TMP/shots"
cp "$KV_TEST_DATA/hostile/crash.nc" "$KV_TEST_DATA/hostile/big.nc" "$data/"
mkfifo "$data/source.tif"
cat >"$data/stuck.vrt" <<VRT
<VRTDataset rasterXSize="10" rasterYSize="10">
  <GeoTransform>400000, 10, 0, 4500000, 0, -10</GeoTransform>
  <VRTRasterBand dataType="Float32" band="1">
    <SimpleSource>
      <SourceFilename relativeToVRT="0">$data/source.tif</SourceFilename>
      <SourceBand>1</SourceBand>
    </SimpleSource>
  </VRTRasterBand>
</VRTDataset>
VRT
# 9000 x 9000 cells of floats: 324 MB, from a file of a few.
gdal_create -q -of GTiff -outsize 9000 9000 -ot Float32 -burn 5 -a_srs EPSG:32618 -co COMPRESS=DEFLATE \
  -a_ullr 400000 4600000 490000 4510000 "$data/vast.tif"
# Headers that ask for 60000 x 60000 pixels.
convert -size 8x8 xc:red "$data/small.tif"
tiffset -s 256 60000 "$data/small.tif" && tiffset -s 257 60000 "$data/small.tif"
mv "$data/small.tif" "$data/claims.tif"
convert -size 8x8 xc:red "$data/small.jpg"
/usr/bin/python3 - "$data/small.jpg" "$data/claims.jpg" <<'PY'
import sys
b = bytearray(open(sys.argv[1], "rb").read())
i = 2
while b[i] == 0xFF and b[i + 1] not in (0xC0, 0xC1, 0xC2):
    i += 2 + (b[i + 2] << 8 | b[i + 3])
b[i + 5:i + 9] = bytes([0xEA, 0x60, 0xEA, 0x60])  # height, width 60000
open(sys.argv[2], "wb").write(b)
PY
# A good grid, and a colour table that paints it red.
/usr/bin/python3 - "$data/good.asc" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("ncols 40\nnrows 30\nxllcorner 400000\nyllcorner 4500000\ncellsize 100\nNODATA_value -9999\n")
    for r in range(30):
        f.write(" ".join("%d" % (-100 - 3 * c - 2 * r) for c in range(40)) + "\n")
PY
gdal_translate -q -a_srs EPSG:32618 -ot Float32 "$data/good.asc" "$data/good.tif"
cat >"$data/red.clut" <<'CLUT'
clut1.0
-1000.000000 255 0 0 255
0.000000 255 0 0 255
done
CLUT
cat >"$data/good.zeb" <<'ZEB'
textures
red.clut red*
objects
good.tif good red
end
ZEB

# Tcl for both runs: each file refused, the status line naming it and what
# happened, nothing added to the scene; then the good grid, drawn red.
cat >"$KV_TMP/refusals.tcl" <<'TCL'
# What stops the decoder on a crash: the signal, or in the sanitizer build
# the sanitizer's report of the library's fault first.
set crashed [list "the decoder stopped on this file (SIGSEGV)" "the decoder stopped on this file (a sanitizer report)"]
# words: what the status line must say after the file's name, one of a list.
proc refused {file words} {
    set before [.side.objects size]
    .status configure -text {}
    catch {kv loadobject $::data/$file}
    set status [.status cget -text]
    check $file-named [expr {[string match "Load failed: *" $status] && [string first $::data/$file $status] >= 0}] $status
    set said 0
    foreach w $words { if {[string first $w $status] >= 0} { set said 1 } }
    check $file-words $said "wanted '$words' in '$status'"
    check $file-nothing-added [expr {[.side.objects size] == $before}] [.side.objects get 0 end]
}
proc drawsTheGoodGrid {} {
    kv loadobject $::data/good.zeb
    check good-loaded [expr {[lindex [lindex [.side.objects get 0 end] end] 2] eq {good}}] [.side.objects get 0 end]
    set h [kv tellObject good getat [expr {402050 - [kv getOrigin x]}] [expr {4501550 - [kv getOrigin y]}]]
    check good-height [expr {abs($h + [kv getOrigin z] - (-100 - 3 * 20 - 2 * 14)) < 0.01}] $h
    kv posable set Window.main xyzphs 2000 1500 6000 90 0 0.2
    .glwindow bgcolor #000000
    afterRefined 1500 {
        set shot $::shots/[incr ::shotCount].png
        snap $shot
        # South-west of the compass and the scale bars drawn over the middle.
        lassign [.glwindow plotPoint world [expr {400300 - [kv getOrigin x]}] [expr {4500300 - [kv getOrigin y]}] \
                     [expr {-160 - [kv getOrigin z]}]] sx sy
        lassign [regionMean $shot [expr {int($sx) - 3}] [expr {int($sy) - 3}] 7 7] r g b
        check good-drawn-red [expr {$r > 0.3 && $r > 3 * $g && $r > 3 * $b}] "$r $g $b at $sx $sy"
        puts DONE
        exit 0
    }
}
TCL

# Run 1, the default limits: the crash through -f at start-up, then the rest.
kv_tcl data="$data" shots="$KV_TMP/shots" -- -f "$data/crash.nc" <<'TCL'
source [file join $::env(KV_TCL_data) .. refusals.tcl]
set status [.status cget -text]
check start-crash-named [string match "Load failed: */crash.nc: cannot be read through GDAL: *" $status] $status
check start-crash-words [expr {[string first [lindex $crashed 0] $status] >= 0 ||
                               [string first [lindex $crashed 1] $status] >= 0}] $status
refused crash.nc [lmap w $crashed {string cat "cannot be read through GDAL: " $w}]
refused big.nc [list "cannot be read through GDAL: needed more than 2 GB"]
refused claims.tif [list "Zb_Raster - Error: $data/claims.tif asks for an image of 60000 x 60000 pixels, more than 268435456."]
refused claims.jpg [list "Zb_Raster - Error: $data/claims.jpg asks for an image of 60000 x 60000 pixels, more than 268435456."]
refused source.tif [list "source.tif: is a pipe, not a file"]
drawsTheGoodGrid
TCL
expect_done 20
expect_no_out "bgerror"

# Run 2, limits of the environment's choosing.
export KV_HELPER_SECONDS=2 KV_HELPER_MEMORY_MB=256
kv_tcl data="$data" shots="$KV_TMP/shots" <<'TCL'
source [file join $::env(KV_TCL_data) .. refusals.tcl]
refused stuck.vrt [list "stuck.vrt: cannot be read: $::data/source.tif is not a regular file"]
refused vast.tif [list "vast.tif: cannot be read: needed more than 256 MB"]
drawsTheGoodGrid
TCL
unset KV_HELPER_SECONDS KV_HELPER_MEMORY_MB
expect_done 9
expect_no_out "bgerror"
finish
