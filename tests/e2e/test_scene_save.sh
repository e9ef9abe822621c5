#!/usr/bin/env bash
# Saving scenes through the user interface's saveScene: paths and names with
# blanks, brackets, braces and quotes are written so that they load back
# whole; the saved file ends its objects with "end" and keeps the scene's
# scripts and its view script; and a save that fails leaves the old scene
# file as it was.
. "$(dirname "$0")/lib.sh"
kv_use_conf
export KV_SCENE="$KV_TMP/my scenes"
export KV_SAVED="$KV_TMP/saved [1]"
mkdir -p "$KV_SCENE/deep tex" "$KV_SAVED"
for name in 'my probe.sample' 'c [d].sample' '{odd.sample'; do
  cp "$KV_TEST_DATA/scene/first.sample" "$KV_SCENE/$name"
done
cp "$KV_TEST_DATA/scene/ocean.clut" "$KV_SCENE/deep tex/ocean blue.clut"
echo 'lappend ::ran [file tail $kvSourceFile]' >"$KV_SCENE/set up.tcl"
echo 'lappend ::ran [file tail $kvSourceFile]' >"$KV_SCENE/b.tcl"
# Written as the program writes it: quoted words where plain ones would not do.
cat >"$KV_SCENE/harbour.zeb" <<'ZEB'
textures
"deep tex/ocean blue.clut" "main clut*"
objects
"my probe.sample" "the probe" "main clut"
c[d].sample x default
"c [d].sample" "c [d]" default
"{odd.sample" "{odd" "main clut"
end
"set up.tcl"
b.tcl
ZEB
cp "$KV_TEST_DATA/scene/first.sample" "$KV_SCENE/c[d].sample"

kv_tcl <<'TCL'
set want [list {0 - the probe} {1 - x} {2 - c [d]} "3 - \{odd"]
# An error in a later script ends the run at once instead of waiting.
after 20000 {puts "ERRORS $::bgerrors"; exit 1}
kv loadobject [file join $::env(KV_SCENE) harbour.zeb]
later 500 {
    check loaded [expr {[.side.objects get 0 end] eq $want}] [.side.objects get 0 end]
    kv explainobject 0
    check textures [expr {[string first "Texture:main clut\n" [.side.info get 1.0 end]] >= 0}] [.side.info get 1.0 end]
    check scripts [expr {[info exists ::ran] && $::ran eq {{set up.tcl} b.tcl}}] [expr {[info exists ::ran] ? $::ran : {}}]
    set out [file join $::env(KV_SAVED) out.zeb]
    saveScene $out
    check no-temp [expr {[lsort [glob -nocomplain -tails -directory $::env(KV_SAVED) *]] eq {out.view.tcl out.zeb}}] [glob -nocomplain -directory $::env(KV_SAVED) *]
    # A listing that fails leaves the old file, and no temporary file.
    set f [open $out]; set before [read $f]; close $f
    rename kv realkv
    proc kv {args} {error "listing failed"}
    check save-fails [expr {[catch {saveScene $out} m] && $m eq {listing failed}}] $m
    rename kv {}
    rename realkv kv
    set f [open $out]; set after [read $f]; close $f
    check old-kept [expr {$before eq $after}]
    check no-temp-after [expr {[lsort [glob -nocomplain -tails -directory $::env(KV_SAVED) *]] eq {out.view.tcl out.zeb}}] [glob -nocomplain -directory $::env(KV_SAVED) *]
    # buildscene itself answers an error when its channel cannot be written,
    # once: no background error besides.
    set ::outfile [open [file join $::env(KV_SAVED) probe.txt] w]
    close $::outfile
    check build-fails [expr {[catch {kv buildscene $::env(KV_SAVED)} m] && [string match {kv buildscene: *} $m]}] $m
    unset ::outfile
    file delete [file join $::env(KV_SAVED) probe.txt]
    check no-bgerror-left [expr {[llength $::bgerrors] == 0}] $::bgerrors
    puts DONE
    exit 0
}
TCL
expect_done 9
saved=$(cat "$KV_SAVED/out.zeb")
printf '%s\n' "$saved" >"$KV_TMP/saved.txt"
# The built-in texture has no file, so it has no line.
expected='textures
"../my scenes/deep tex/ocean blue.clut" "main clut*"
objects
"../my scenes/my probe.sample" "the probe" "main clut"
"../my scenes/c[d].sample" x default
"../my scenes/c [d].sample" "c [d]" default
"../my scenes/{odd.sample" "{odd" "main clut"
end
"../my scenes/set up.tcl"
"../my scenes/b.tcl"
out.view.tcl'
checks=$((checks + 1))
if [ "$saved" != "$expected" ]; then
  echo "FAIL: the saved scene file differs:"
  diff <(echo "$expected") "$KV_TMP/saved.txt"
  failures=$((failures + 1))
fi

# The saved file loads back whole: objects, names, textures and scripts.
kv_tcl <<'TCL'
kv loadobject [file join $::env(KV_SAVED) out.zeb]
later 500 {
    check reloaded [expr {[.side.objects get 0 end] eq [list {0 - the probe} {1 - x} {2 - c [d]} "3 - \{odd"]}] [.side.objects get 0 end]
    kv explainobject 3
    check retextured [expr {[string first "Texture:main clut\n" [.side.info get 1.0 end]] >= 0}] [.side.info get 1.0 end]
    check rescripted [expr {[info exists ::ran] && $::ran eq {{set up.tcl} b.tcl}}] [expr {[info exists ::ran] ? $::ran : {}}]
    puts DONE
    exit 0
}
TCL
expect_done 3
finish
