#!/usr/bin/env bash
# Deleting textures in the running viewer: the seafloor coloured by its own
# red table turns to the scene's current blue one when the red is deleted;
# the Textures list loses the row and a saved scene names neither the table
# nor it as the floor's texture.  Deleting the current blue one too leaves
# the floor on the table that is left, and the saved scene loads again with
# nothing missing.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
printf 'clut1.0\n-10000 255 0 0 255\n10000 255 0 0 255\ndone\n' >"$data/red.clut"
printf 'clut1.0\n-10000 0 0 255 255\n10000 0 0 255 255\ndone\n' >"$data/blue.clut"
cat >"$data/scene.zeb" <<'ZEB'
textures
blue.clut blue*
red.clut red
objects
seafloor.gutm floor red
end
ZEB
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl_file data="$data" shots="$shots" <<'TCL'
proc names {} {
    set names {}
    foreach entry [.side.textures get 0 end] { lappend names [lindex [entryFields $entry] 1] }
    return $names
}
proc idOf {name} {
    foreach entry [.side.textures get 0 end] {
        lassign [entryFields $entry] id n
        if {$n eq $name} { return $id }
    }
    return -1
}
# The saved scene's text.
proc saved {name} {
    set file [file join $::data $name]
    saveScene $file
    set f [open $file]
    set text [read $f]
    close $f
    return $text
}
proc differs {a b} {
    foreach x $a y $b { if {abs($x - $y) > 0.1} { return 1 } }
    return 0
}
proc red {rgb} { lassign $rgb r g b; expr {$r > 0.3 && $r > 2 * $b} }
proc blue {rgb} { lassign $rgb r g b; expr {$b > 0.3 && $b > 2 * $r} }

kv loadobject [file join $data scene.zeb]
kv posable set Window.main xyzphs 18000 14000 900 50 20 0.028
afterRefined 2500 {
    set rgb [middleColour red]
    check floor-red [red $rgb] $rgb
    .cluted.gl deletetexture [idOf red.clut]
    afterRefined 1500 {
        set ::blue [middleColour blue]
        check floor-falls-back [blue $::blue] $::blue
        check red-row-gone [expr {[lsearch -exact [names] red.clut] < 0 && [lsearch -exact [names] blue.clut] >= 0}] [names]
        set text [saved one.zeb]
        check saved-no-red [expr {![string match *red* $text]}] $text
        check saved-floor-default [string match "*seafloor.gutm floor default*" $text] $text
        .cluted.gl deletetexture [idOf blue.clut]
        afterRefined 1500 {
            set rgb [middleColour left]
            check floor-not-blue [differs $rgb $::blue] "$rgb / $::blue"
            check blue-row-gone [expr {[lsearch -exact [names] blue.clut] < 0}] [names]
            set text [saved two.zeb]
            check saved-no-blue [expr {![string match *blue* $text]}] $text
            clearScene
            kv loadobject [file join $data two.zeb]
            whenTrue {[llength $::objectRows] == 1} {
                check reloaded [expr {[lindex $::objectRows 0 1] eq "floor"}] $::objectRows
                puts DONE
                exit 0
            }
        }
    }
}
TCL
expect_checks 9
expect_line DONE
expect_no_out "bgerror"
expect_no_out "not found"
cp "$shots/blue.png" "${KV_BUILD:-$KV_TMP}/deleted_texture.png" 2>/dev/null || true
finish
