#!/usr/bin/env bash
# File names in UTF-8, with blanks, in the running viewer: a terrain, a GDAL
# grid and a colour table named with é, ü, 日本 and blanks load from a scene
# file in a folder whose name holds them too; the object and texture lists
# show the names whole; the saved scene writes them as the same UTF-8 bytes
# and loads again; a session file so named is recorded and played, and a
# terrain so named loads through "kv loadobject".  Run in a UTF-8 locale and
# in the plain C locale, where the names are UTF-8 all the same.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data ü"
mkdir -p "$data/日本 dir"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
mv "$data/seafloor.gutm" "$data/日本 dir/terrain é.gutm"
cp "$data/日本 dir/terrain é.gutm" "$data/é.gutm"
mv "$data/seafloor.clut" "$data/ü 日本.clut"
cp "$KV_ROOT/tests/data/gdal/depths_utm.tif" "$data/日本 grid ü.tif"
cat >"$data/scène 日本.zeb" <<'ZEB'
textures
"ü 日本.clut" "depths ü*"
objects
"日本 dir/terrain é.gutm" "floor 日本" "depths ü"
"日本 grid ü.tif" "grid é" default
end
ZEB

for locale in C.UTF-8 C; do
  LC_ALL=$locale LANG=$locale kv_tcl data="$data" <<'TCL'
proc names {list} {
    set names {}
    foreach row [$list get 0 end] { lappend names [lindex [entryFields $row] 1] }
    return $names
}
proc objectNames {} {
    set names {}
    foreach row $::objectRows { lappend names [lindex $row 1] }
    return $names
}
after 300 {
    kv loadobject [file join $data {scène 日本.zeb}]
    whenTrue {[llength $::objectRows] == 2} {
        check objects-listed [expr {[objectNames] eq {{floor 日本} {grid é}}}] [objectNames]
        check texture-listed [expr {[lsearch -exact [names .side.textures] {ü 日本.clut}] >= 0}] [names .side.textures]
        check object-found [expr {[lsearch [kv tellObject {floor 日本} list] hide] >= 0}]
        set saved [file join $data {日本 dir} {saved é ü.zeb}]
        saveScene $saved
        set f [open $saved rb]
        set ::bytes [read $f]
        close $f
        # The saved scene's own bytes: the names in UTF-8, relative to its folder.
        foreach line [list {"../ü 日本.clut" "depths ü*"} {"terrain é.gutm" "floor 日本" "depths ü"} \
                          {"../日本 grid ü.tif" "grid é" default}] {
            check saved-[incr ::n] [expr {[string first [encoding convertto utf-8 $line] $::bytes] >= 0}] $::bytes
        }
        clearScene
        whenTrue {[llength $::objectRows] == 0} {
            kv loadobject $saved
            whenTrue {[llength $::objectRows] == 2} {
                check reloaded [expr {[objectNames] eq {{floor 日本} {grid é}}}] [objectNames]
                set session [file join $data {séance 日本.tcl}]
                .glwindow recorder file $session
                .glwindow recorder record
                .glwindow recordCommand {set ::played {é 日本}}
                .glwindow recorder stop
                check session-written [file exists $session]
                .glwindow recorder file $session
                set code [catch {.glwindow recorder play} m]
                check session-played [expr {$code == 0 && [info exists ::played] && $::played eq {é 日本}}] "$code <$m>"
                kv loadobject [file join $data é.gutm]
                whenTrue {[llength $::objectRows] == 3} {
                    check loadobject [expr {[lindex [objectNames] end] eq {é_gutm}}] [objectNames]
                    puts DONE
                    exit 0
                }
            }
        }
    }
}
TCL
  expect_checks 10
  expect_line DONE
  expect_no_out "bgerror"
  expect_no_out "can't open"
done
finish
