#!/usr/bin/env bash
# A texture taken out of the scene gives its store back: a 4096 x 4096
# photograph draped over the seafloor holds some 85 MiB of levels in the
# renderer's store; deleting it in the texture editor's list, and later
# clearing the scene, gives every byte of them back (the store's own count,
# kv texturestore, returns to what it held before the load), the texture's
# name is free again (the same file loads once more under it), and the
# viewer goes on drawing.  Each step waits for the count it checks, however
# long a loaded machine takes to decode, upload or draw; the clearing is
# done with the viewer idle, when nothing else would draw.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data"
convert -size 1024x1024 -seed 9 plasma:fractal -resize 4096x4096! -type truecolor "$data/photo.ppm"
cjpeg -quality 90 "$data/photo.ppm" >"$data/photo.jpg"
rm -f "$data/photo.ppm"
printf '8.7890625\n0.0\n0.0\n-7.32421875\n500000.0\n7030000.0\n' >"$data/photo.jgw"
printf 'textures\nphoto.jgw photo\nobjects\nseafloor.gutm seafloor photo\nend\n' >"$data/drape.zeb"
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl_file data="$data" shots="$shots" <<'TCL'
# The store's count: {textures N bytes B}.
proc store {} { return [kv texturestore] }
# The bytes of the photograph's levels, 0 while it is not in the store.
proc photoBytes {} {
    if {[catch {kv texturestore [photoId]} bytes]} { return 0 }
    return $bytes
}
# A 4096 x 4096 RGBA picture with its mipmaps holds 4/3 of 64 MiB: more
# than 80 MiB are the photograph whole.
set ::whole [expr {80 * 1024 * 1024}]
proc photoId {} {
    foreach entry [.side.textures get 0 end] {
        lassign [entryFields $entry] id name
        if {[string match photo* $name]} { return $id }
    }
    return -1
}
proc lit {rgb} { lassign $rgb r g b; expr {$r + $g + $b > 0.3} }
# Runs script once the store holds the photograph whole (its decoding and
# upload done) and the view has refined, or after 60 s.
proc whenHeld {script} {
    whenTrue {[photoBytes] > $::whole} [list afterRefined 0 $script] [expr {[clock milliseconds] + 60000}]
}
# Runs script once the store is back to what it holds without the
# photograph (textures and bytes alike), or after 60 s.
proc whenGivenBack {script} {
    whenTrue {[store] eq $::without} $script [expr {[clock milliseconds] + 60000}]
}

kv loadobject [file join $::data drape.zeb]
kv posable set Window.main xyzphs 18000 15000 -2500 90 0 0.03
whenHeld {
    set draped [store]
    set ::photo [photoId]
    set held [photoBytes]
    check drape-store-held [expr {$held > $::whole}] "$held bytes"
    # What the store holds without the photograph: one texture fewer, and
    # its bytes.
    set ::without [list textures [expr {[dict get $draped textures] - 1}] \
                       bytes [expr {[dict get $draped bytes] - $held}]]
    check store-holds-more [expr {[dict get $::without textures] >= 1 && [dict get $::without bytes] >= 0}] \
        "$draped / $held"
    set rgb [middleColour draped]
    check draped-shown [lit $rgb] $rgb
    check photo-listed [expr {$::photo >= 0}] [.side.textures get 0 end]
    .cluted.gl deletetexture $::photo
    whenGivenBack {
        check delete-gives-back-the-store [expr {[store] eq $::without}] "[store] / $::without"
        check deleted-not-in-the-store [catch {kv texturestore $::photo}] [kv texturestore]
        check photo-row-gone [expr {[photoId] < 0}] [.side.textures get 0 end]
        set rgb [middleColour undraped]
        check floor-still-drawn [lit $rgb] $rgb
        # The name is free: the same file loads again under it.
        check loads-again [expr {[catch {.cluted.gl loadtexture [file join $::data photo.jgw]} m] == 0 &&
                                 [photoId] >= 0}] $m
        # Cleared, loaded again and drawn, cleared once more.
        clearScene
        whenGivenBack {
            check clear-gives-back-the-reload [expr {[store] eq $::without}] "[store] / $::without"
            kv loadobject [file join $::data drape.zeb]
            kv posable set Window.main xyzphs 18000 15000 -2500 90 0 0.03
            whenHeld {
                check again-store-held [expr {[photoBytes] > $::whole}] "[photoBytes] bytes"
                set rgb [middleColour again]
                check drawn-again [lit $rgb] $rgb
                clearScene
                whenGivenBack {
                    check clear-gives-back-the-store [expr {[store] eq $::without}] "[store] / $::without"
                    check cleared-row-gone [expr {[photoId] < 0}] [.side.textures get 0 end]
                    puts DONE
                    exit 0
                }
            }
        }
    }
}
TCL
expect_checks 14
expect_line DONE
finish
