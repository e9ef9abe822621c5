#!/usr/bin/env bash
# Files cut in their header, loaded in the running viewer: each is refused
# with a message naming it and lists no object, and the viewer goes on to
# load a whole file after them.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
# file | content | message after the file's name
cases=(
  "tube.tube|BEGIN TUBE 1| holds no object: the file ends in its header."
  "tubeline.tube|BEGIN TUBE 1\nN_RECORDS 3\n| holds no object: the file ends in its header."
  "bare.vector|BEGIN VECTOR 1.0\nSCALE 2\nLOCAL_ORIGIN\n|: LOCAL_ORIGIN needs x and y."
  "header.vector|BEGIN VECTOR 1.0\nSCALE 2\n| holds no object: the file ends in its header."
  "curtain.ctn|BEGIN CURTAIN 1.0\n| holds no object: the file ends in its header."
  "grid.cga|BEGIN COORD 1.0\n| holds no object: the file ends in its header."
)
names=()
for c in "${cases[@]}"; do
  IFS='|' read -r name content message <<<"$c"
  printf "$content" >"$data/$name"
  names+=("$name")
done
printf 'clut1.0\n' >"$data/header.clut"
printf 'BEGIN VECTOR 1.0\nSCALE 2\nLOCAL_ORIGIN 0 0 0\n0 0 0 1 1 1\n' >"$data/whole.vector"

kv_tcl_file data="$data" names="${names[*]}" <<'TCL'
after 300 {
    foreach name $names {
        kv loadobject [file join $data $name]
        check refused-$name [expr {[llength $::objectRows] == 0}] $::objectRows
    }
    set before [llength [.side.textures get 0 end]]
    catch {.cluted.gl loadtexture [file join $data header.clut]}
    check refused-clut [expr {[llength [.side.textures get 0 end]] == $before}] [.side.textures get 0 end]
    kv loadobject [file join $data whole.vector]
    check whole-loads [expr {[llength $::objectRows] == 1}] $::objectRows
    puts DONE
    exit 0
}
TCL
expect_checks $((${#names[@]} + 2))
expect_line DONE
expect_no_out "bgerror"
for c in "${cases[@]}"; do
  IFS='|' read -r name content message <<<"$c"
  expect_err_line "$name$message"
done
expect_err_line "Colour table header.clut holds no entries."
finish
