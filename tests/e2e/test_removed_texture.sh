#!/usr/bin/env bash
# A texture taken out of the scene gives its memory back: a 4096 x 4096
# photograph draped over the seafloor holds some 85 MiB on the card (and
# llvmpipe's card is this process's memory); deleting it in the texture
# editor's list, and later clearing the scene, hands that memory back, the
# texture's name is free again (the same file loads once more under it),
# and the viewer goes on drawing.  Each level is read once the store is
# known to be in (however long its decoding takes on a loaded machine), and
# the clearing is done with the viewer idle, when nothing else would draw.
. "$(dirname "$0")/lib.sh"
kv_use_conf
# AddressSanitizer holds freed blocks in a quarantine rather than handing
# them back; without it a sanitized viewer's memory falls as a plain one's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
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
# This process's resident memory in MiB.
proc residentMiB {} {
    set f [open /proc/[pid]/status]
    set text [read $f]
    close $f
    regexp {VmRSS:\s+(\d+)} $text -> kib
    return [expr {$kib / 1024.0}]
}
# Runs script with the resident memory once it has stayed within 1 MiB for
# half a second (a drape still uploading, or pages still being handed
# back, moves it), or after 30 s.
proc whenSettled {script {last -1} {since 0} {deadline 0}} {
    set now [clock milliseconds]
    if {!$deadline} { set deadline [expr {$now + 30000}] }
    set m [residentMiB]
    if {abs($m - $last) > 1.0} { set last $m; set since $now }
    if {$now - $since >= 500 || $now > $deadline} {
        uplevel #0 [list apply [list {m} $script] $m]
        return
    }
    after 100 [list whenSettled $script $last $since $deadline]
}
# Runs script once the resident memory has risen more than 60 MiB above
# from (the drape's store is in, however long its decoding took), or after
# 60 s, with the rise in MiB.
proc whenHeld {from script {deadline 0}} {
    set now [clock milliseconds]
    if {!$deadline} { set deadline [expr {$now + 60000}] }
    set held [expr {[residentMiB] - $from}]
    if {$held > 60 || $now > $deadline} {
        uplevel #0 [list apply [list {held} $script] $held]
        return
    }
    after 100 [list whenHeld $from $script $deadline]
}
# Runs script once the resident memory has fallen more than 60 MiB below
# from (the store handed back), or after 60 s, with the fall in MiB.
proc whenFreed {from script {deadline 0}} {
    set now [clock milliseconds]
    if {!$deadline} { set deadline [expr {$now + 60000}] }
    set freed [expr {$from - [residentMiB]}]
    if {$freed > 60 || $now > $deadline} {
        uplevel #0 [list apply [list {freed} $script] $freed]
        return
    }
    after 100 [list whenFreed $from $script $deadline]
}
proc photoId {} {
    foreach entry [.side.textures get 0 end] {
        lassign [entryFields $entry] id name
        if {[string match photo* $name]} { return $id }
    }
    return -1
}
proc lit {rgb} { lassign $rgb r g b; expr {$r + $g + $b > 0.3} }

# Each level is read once the store is known to be in: after the memory
# has risen by the store's size above the level without it, and settled.
whenSettled {
set ::empty $m
kv loadobject [file join $::data drape.zeb]
kv posable set Window.main xyzphs 18000 15000 -2500 90 0 0.03
afterRefined 2500 {whenHeld $::empty {
  check drape-store-held [expr {$held > 60}] "$held MiB"
  whenSettled {
    set ::draped $m
    set rgb [middleColour draped]
    check draped-shown [lit $rgb] $rgb
    check photo-listed [expr {[photoId] >= 0}] [.side.textures get 0 end]
    .cluted.gl deletetexture [photoId]
    whenFreed $::draped {
        check delete-frees-the-store [expr {$freed > 60}] "$freed MiB"
        check photo-row-gone [expr {[photoId] < 0}] [.side.textures get 0 end]
        set rgb [middleColour undraped]
        check floor-still-drawn [lit $rgb] $rgb
        # The name is free: the same file loads again under it.
        check loads-again [expr {[catch {.cluted.gl loadtexture [file join $::data photo.jgw]} m] == 0 &&
                                 [photoId] >= 0}] $m
        # Cleared, loaded again and drawn, cleared once more.
        clearScene
        whenSettled {
        set ::cleared $m
        kv loadobject [file join $::data drape.zeb]
        kv posable set Window.main xyzphs 18000 15000 -2500 90 0 0.03
        afterRefined 2500 {whenHeld $::cleared {
          check again-store-held [expr {$held > 60}] "$held MiB"
          whenSettled {
            set rgb [middleColour again]
            check drawn-again [lit $rgb] $rgb
            set ::loaded $m
            clearScene
            whenFreed $::loaded {
                check clear-frees-the-store [expr {$freed > 60}] "$freed MiB"
                check cleared-row-gone [expr {[photoId] < 0}] [.side.textures get 0 end]
                puts DONE
                exit 0
            }
          }
        }}
        }
    }
  }
}}
}
TCL
expect_checks 11
expect_line DONE
finish
