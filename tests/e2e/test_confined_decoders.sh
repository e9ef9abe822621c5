#!/usr/bin/env bash
# Files from someone else cannot make the viewer contact a network, freeze
# it or exhaust it.  A local web server stands for any host: a scene file
# that lists a GDAL virtual raster whose source is a /vsicurl/ URL, the same
# XML named .tif, and a GDAL TMS description named .tif; a
# "kv loadobject /vsicurl/..." typed directly; a virtual raster whose source
# is a FIFO, and one whose source lies in another folder than its own (the
# decoder reads only the folder of the file it is given).  Each is refused with the status line naming the file and why,
# the server sees no request, and the viewer answers afterwards; a movie's
# decoder, once it plays, runs under its seccomp filter too.  Then 60
# pictures loaded as textures (not drawn) under a limit of 256 descriptors:
# the decoders waiting on them stay few, and a grid loads after them.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data/www"
# The server, on a port the system picks; it logs every request it gets.
/usr/bin/python3 - "$data/www" "$data/port" >"$data/http.log" 2>&1 <<'PY' &
import http.server, os, socketserver, sys
os.chdir(sys.argv[1])
class Logged(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        sys.stderr.write("REQUEST %s\n" % self.requestline); sys.stderr.flush()
server = socketserver.TCPServer(("127.0.0.1", 0), Logged)
open(sys.argv[2] + ".tmp", "w").write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
PY
server=$!
for _ in $(seq 1 500); do [ -s "$data/port" ] && break; sleep 0.02; done
port=$(cat "$data/port")
url="http://127.0.0.1:$port"
gdal_create -q -of GTiff -outsize 30 20 -ot Float32 -burn 5 -a_srs EPSG:32633 \
  -a_ullr 500000 6000200 500300 6000000 "$data/www/remote.tif"
vrt() {  # vrt SOURCE RELATIVE: a virtual raster over SOURCE
  cat <<VRT
<VRTDataset rasterXSize="30" rasterYSize="20">
  <SRS>EPSG:32633</SRS>
  <GeoTransform>500000,10,0,6000200,0,-10</GeoTransform>
  <VRTRasterBand dataType="Float32" band="1">
    <SimpleSource><SourceFilename relativeToVRT="$2">$1</SourceFilename><SourceBand>1</SourceBand></SimpleSource>
  </VRTRasterBand>
</VRTDataset>
VRT
}
vrt "/vsicurl/$url/remote.tif" 0 >"$data/grid.vrt"
vrt "/vsicurl/$url/remote.tif" 0 >"$data/disguised.tif"
cat >"$data/tiles.tif" <<XML
<GDAL_WMS><Service name="TMS"><ServerUrl>$url/wms/\${z}/\${x}/\${y}.png</ServerUrl></Service><DataWindow><UpperLeftX>-20037508.34</UpperLeftX><UpperLeftY>20037508.34</UpperLeftY><LowerRightX>20037508.34</LowerRightX><LowerRightY>-20037508.34</LowerRightY><TileLevel>2</TileLevel><TileCountX>1</TileCountX><TileCountY>1</TileCountY><YOrigin>top</YOrigin></DataWindow><Projection>EPSG:3857</Projection><BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY><BandsCount>1</BandsCount></GDAL_WMS>
XML
printf 'textures\nobjects\ngrid.vrt a default\ndisguised.tif b default\ntiles.tif c default\nend\n' >"$data/colleague.zeb"
mkfifo "$data/src.fifo"
vrt src.fifo 1 >"$data/fifo.vrt"
# A virtual raster whose source lies in another folder: the decoder may
# read only the folder of the file it was given.
mkdir -p "$data/elsewhere" "$data/here"
cp "$data/www/remote.tif" "$data/elsewhere/src.tif"
vrt "$data/elsewhere/src.tif" 0 >"$data/here/far.vrt"
cp "$data/www/remote.tif" "$data/good.tif"
ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48:rate=25 -t 2 -c:v mpeg1video -f mpeg1video "$data/good.m1v"
convert -size 64x48 xc:orange "$data/pic.jpg"

kv_tcl data="$data" url="$url" <<'TCL'
proc status {} { return [.status cget -text] }
.status configure -text {}
catch {kv loadobject $data/colleague.zeb}
set said [status]
foreach name {grid.vrt disguised.tif tiles.tif} {
    check $name-refused [expr {[string first $data/$name $said] >= 0}] $said
}
check vsicurl-in-vrt-said [expr {[string first "/vsicurl/" $said] >= 0}] $said
.status configure -text {}
catch {kv loadobject /vsicurl/$url/direct.tif}
check direct-refused [expr {[status] eq "Load failed: /vsicurl/$url/direct.tif: is on a network: only local files are read"}] [status]
.status configure -text {}
catch {kv loadobject $data/fifo.vrt}
check fifo-refused [expr {[status] eq "Load failed: $data/fifo.vrt: cannot be read: $data/src.fifo is not a regular file"}] [status]
.status configure -text {}
catch {kv loadobject $data/here/far.vrt}
check far-source-refused [expr {[status] eq "Load failed: $data/here/far.vrt: cannot be read: $data/elsewhere/src.tif: Permission denied"}] [status]
check nothing-added [expr {[.side.objects size] == 0}] [.side.objects get 0 end]
# The viewer answers, and reads a good file.
kv loadobject $data/good.tif
check good-loaded [expr {[.side.objects size] == 1}] [.side.objects get 0 end]
# A playing movie's decoder is confined too: its seccomp filter and
# no-new-privileges, as the system shows them.
kv loadobject $data/good.m1v
set confined {}
foreach p [glob -nocomplain /proc/\[0-9\]*] {
    if {[catch {set f [open $p/status]; set st [read $f]; close $f}]} continue
    if {[regexp {Name:\s+kv-movie} $st] && [regexp "PPid:\\s+[pid]\n" $st]} {
        regexp {Seccomp:\s+(\d+)} $st -> seccomp
        regexp {NoNewPrivs:\s+(\d+)} $st -> nnp
        lappend confined "$seccomp $nnp"
    }
}
check movie-decoder-confined [expr {$confined eq "{2 1}"}] $confined
puts DONE
exit 0
TCL
expect_rc 0
expect_checks 10
expect_line DONE
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
checks=$((checks + 1))
if grep -q REQUEST "$data/http.log"; then
  echo "FAIL: the decoder reached the server: $(grep REQUEST "$data/http.log" | head -3)"
  failures=$((failures + 1))
fi

# Pictures that wait to be drawn hold few decoders, whatever their number.
(
  ulimit -n 256
  kv_tcl data="$data" <<'TCL'
proc children {} {
    set k 0
    foreach p [glob -nocomplain /proc/\[0-9\]*] {
        if {[catch {set f [open $p/stat]; set st [read $f]; close $f}]} continue
        if {[regexp {\) \S (\d+)} $st -> pp] && $pp == [pid]} {incr k}
    }
    return $k
}
set most 0
for {set i 0} {$i < 60} {incr i} {
    file copy -force $data/pic.jpg $data/copy$i.jpg
    kv loadobject $data/copy$i.jpg
    set most [expr {max($most, [children])}]
}
puts "most children: $most, descriptors: [llength [glob /proc/[pid]/fd/*]]"
check few-decoders [expr {$most <= 10}] "$most children"
check few-descriptors [expr {[llength [glob /proc/[pid]/fd/*]] < 120}] [llength [glob /proc/[pid]/fd/*]]
.status configure -text {}
kv loadobject $data/good.tif
check grid-after-pictures [expr {[string first "Load failed" [.status cget -text]] < 0}] [.status cget -text]
puts DONE
exit 0
TCL
  expect_rc 0
  expect_checks 3
  expect_line DONE
  finish
)
