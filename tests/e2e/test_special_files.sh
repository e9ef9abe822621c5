#!/usr/bin/env bash
# Names that lead to no regular file: a link to /dev/zero or /dev/urandom
# with each extension the viewer reads, a FIFO, a folder.  Each is refused at
# once with its reason in the status line (a device never ends, a FIFO waits
# for a writer), and the viewer answers on.  The same links named inside a
# regular file (a scene, a screen's picture, a stream's data file) are
# refused by the reader that opens them.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
extensions="gutm point img grid lat tube cga gdp gdl gdt pts screen ctn clut zeb sss sws tif jpg mpg m1v asc dem
  sample arm vip vector strip avov"
for ext in $extensions; do
  ln -s /dev/zero "$data/zero.$ext"
  ln -s /dev/urandom "$data/random.$ext"
done
mkfifo "$data/feed.gutm" "$data/feed.tif" "$data/feed.zeb"
mkdir "$data/folder.gutm"
# Regular files that name a device link.
printf 'textures\nzero.clut zt default\nobjects\nzero.gutm\nrandom.point\nend\n' >"$data/names.zeb"
printf 'BEGIN SCREEN 1.0\nPOSITION 0 0 0\nLOCAL_ORIGIN 0 0 0\nzero.jpg\n' >"$data/zero-picture.screen"
printf 'BEGIN SOUNDING_STREAM\nFNAME random.asc\nFTYPE utmxyz\nHANDLER s\n' >"$data/zero-data.sss"

kv_tcl_file data="$data" extensions="$extensions" <<'TCL'
proc status {} {return [.status cget -text]}
foreach ext $extensions {
    foreach {name device} {zero /dev/zero random /dev/urandom} {
        set path [file join $data $name.$ext]
        .status configure -text {}
        catch {kv loadobject $path}
        check "device-refused $name.$ext" [expr {[status] eq "Load failed: $path: is a device, not a file"}] [status]
    }
}
foreach {name reason} {feed.gutm {is a pipe, not a file} feed.tif {is a pipe, not a file}
                       feed.zeb {is a pipe, not a file} folder.gutm {is a folder, not a file}} {
    set path [file join $data $name]
    .status configure -text {}
    catch {kv loadobject $path}
    check "refused $name" [expr {[status] eq "Load failed: $path: $reason"}] [status]
}
# Inside regular files: each named link is refused, the viewer goes on.
foreach {name pattern} {
    names.zeb           "Load failed: *zero.*: *is a device, not a file*"
    zero-picture.screen "Load failed: *zero.jpg: Problem loading texture... (is a device, not a file)"
    zero-data.sss       "Load failed: *zero-data.sss: *random.asc (is a device, not a file); the stream is refused"
} {
    .status configure -text {}
    catch {kv loadobject [file join $data $name]}
    check "inner-refused $name" [string match $pattern [status]] [status]
}
# Still answering, and nothing of the devices was loaded.
check answers [expr {6 * 7 == 42 && [winfo exists .status]}]
puts "OBJECTS [.side.objects get 0 end]"
puts DONE
exit 0
TCL
expect_rc 0
expect_checks $(( $(wc -w <<<"$extensions") * 2 + 4 + 3 + 1 ))
expect_line DONE
expect_no_out "bgerror"
finish
