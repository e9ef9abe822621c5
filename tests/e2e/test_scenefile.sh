#!/usr/bin/env bash
# Scene files: loading one with textures (a colour table, an image through
# its world file, a movie), objects, names and a script, and writing the
# listing back with buildscene, which loads again to the same scene.  The
# default colour table, which has no file, gets no line.
. "$(dirname "$0")/lib.sh"
kv_use_conf

scene="$KV_TMP/scene"
mkdir -p "$scene/tex" "$KV_TMP/saved"
cp "$KV_TEST_DATA/scene/first.sample" "$KV_TEST_DATA/scene/x.y.sample" "$scene/"
cp "$KV_TEST_DATA/scene/ocean.clut" "$scene/tex/"
convert -size 64x32 gradient:red-blue "jpeg:$scene/tex/chart.jpg"
printf '10.0\n0.0\n0.0\n-10.0\n0.0\n320.0\n' >"$scene/tex/chart.jgw"
ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v mpeg1video -f mpeg1video "$scene/tex/clip.mpg"
printf '1.0\n0.0\n0.0\n-1.0\n0.0\n120.0\n' >"$scene/tex/clip.mgw"
echo 'set ::sceneScript [list ran $kvSourceFile]' >"$scene/setup.tcl"
cat >"$scene/harbour.zeb" <<'ZEB'
textures
tex/ocean.clut main*
tex/chart.jgw chart
tex/clip.mgw clip
objects
first.sample probe main
x.y.sample other default
end
setup.tcl
ZEB

kv_tcl scene="$scene" KV_TMP="$KV_TMP" <<'TCL'
kv loadobject $scene/harbour.zeb
later 500 {
    check objects [expr {[.side.objects get 0 end] eq {{0 - probe} {1 - other}}}] [.side.objects get 0 end]
    check named [expr {[catch {kv tellObject probe list}] == 0 && [catch {kv tellObject other list}] == 0}]
    check script [expr {[info exists ::sceneScript] && $::sceneScript eq [list ran $scene/setup.tcl]}] [expr {[info exists ::sceneScript] ? $::sceneScript : {}}]
    saveScene $KV_TMP/saved/out.zeb
    puts DONE
    exit 0
}
TCL
expect_checks 3
expect_line DONE
# The saved file as a whole: the listing (the built-in colour table, which
# has no file, gets no line), "end", the scene's script and the view script
# saved beside it.
saved=$(cat "$KV_TMP/saved/out.zeb")
expected='textures
../scene/tex/ocean.clut main*
../scene/tex/chart.jgw chart
../scene/tex/clip.mgw clip
objects
../scene/first.sample probe main
../scene/x.y.sample other default
end
../scene/setup.tcl
out.view.tcl'
checks=$((checks + 1))
if [ "$saved" != "$expected" ]; then
  echo "FAIL: the saved scene file is [$saved]"
  failures=$((failures + 1))
fi

# Reloaded exactly as written: the same objects with their names and
# textures, and the script run again.
kv_tcl KV_TMP="$KV_TMP" scene="$scene" <<'TCL'
rename addtexture ui_addtexture
proc addtexture {entry} { lappend ::loadedTextures $entry; ui_addtexture $entry }
kv loadobject $KV_TMP/saved/out.zeb
later 500 {
    check reloaded [expr {[.side.objects get 0 end] eq {{0 - probe} {1 - other}}}] [.side.objects get 0 end]
    check renamed [expr {[catch {kv tellObject probe list}] == 0 && [catch {kv tellObject other list}] == 0}]
    kv explainobject 0
    check textured [expr {[string first "Texture:main\n" [.side.info get 1.0 end]] >= 0}] [.side.info get 1.0 end]
    check textures [expr {[info exists ::loadedTextures] && [llength $::loadedTextures] == 3}] [expr {[info exists ::loadedTextures] ? $::loadedTextures : {}}]
    check script-again [expr {[info exists ::sceneScript] && [file normalize [lindex $::sceneScript 1]] eq [file normalize $scene/setup.tcl]}] [expr {[info exists ::sceneScript] ? $::sceneScript : {}}]
    puts DONE
    exit 0
}
TCL
expect_checks 5
expect_line DONE

# A scene file that does not exist is reported, and the program goes on.
kv_tcl KV_TMP="$KV_TMP" <<'TCL'
kv loadobject $KV_TMP/none.zeb
puts alive
exit 0
TCL
expect_err_line "Load failed: $KV_TMP/none.zeb: No such file"
expect_line alive

# A scene file that lists itself is read once; names with braces and
# brackets reach the script as plain words and run nothing.
cat >"$scene/loop.zeb" <<'ZEB'
loop.zeb
textures
objects
first.sample x}[set::hacked{1}]{ default
end
ZEB
kv_tcl scene="$scene" <<'TCL'
kv loadobject $scene/loop.zeb
later 300 {
    check not-run [expr {![info exists ::hacked]}]
    check odd-name [expr {[string match {0 - x\}\[set::hacked\{1\}\]\{} [.side.objects get 0]]}] [.side.objects get 0 end]
    puts DONE
    exit 0
}
TCL
expect_checks 2
expect_line DONE
expect_err_line "Scene file includes itself: $scene/loop.zeb"

finish
