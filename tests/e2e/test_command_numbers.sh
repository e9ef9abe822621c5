#!/usr/bin/env bash
# Numbers and ids given to commands through the running viewer: for each
# command and hostile word, the refusal the user reads where the command was
# typed, nothing changed, and the viewer still answering.  Then the
# widgets-visible flag set far out of range and toggled with the real 'w'
# key (the sanitizer build aborts on any signed overflow there).
. "$(dirname "$0")/lib.sh"
kv_use_conf
mkdir -p "$KV_TMP/scratch"
export KV_SCRATCH="$KV_TMP/scratch"
kv_tcl_file sample="$KV_TEST_DATA/scene/first.sample" clut="$KV_TEST_DATA/scene/ocean.clut" <<'TCL'
kv loadobject $sample
.cluted.gl loadtexture $clut
set object [lindex [lindex [.side.objects get 0 end] end] 0]
set texture [lindex [lindex [.side.textures get 0 end] end] 0]
kv posable create .Posable target
kv animator create .Animator follow ImitatingAnimator Window.main target
kv tellObject .Animator.follow speed 2
proc entries {} {
    set file $::env(KV_SCRATCH)/table.clut
    .cluted.gl savetexture $file $::texture
    set f [open $file]
    set n [llength [split [string trim [read $f]] \n]]
    close $f
    return $n
}
.cluted.gl editclut $texture
set before [list [.side.objects size] [.side.textures size] [entries] [kv posable get Window.main xs]]
set id "a whole number from 0 to 2147483647"
set value "a finite decimal number from -3.40282e+38 to 3.40282e+38"
set speed "it must be a finite number from 0 to 3.40282e+38."
# command (the hostile word is appended), hostile words, expected message
# (%s: the word).
foreach {command words message} [list \
    {kv deleteobject} {bogus 2abc -1 0x3 1e400 {} { 5x}} "expected $id but got \"%s\"\nusage: kv deleteobject <id>" \
    {kv hideobject} {bogus 2abc 99999999999} "expected $id but got \"%s\"\nusage: kv hideobject <id>" \
    {kv reloadobject} {bogus 2abc} "expected $id but got \"%s\"\nusage: kv reloadobject <id>" \
    ".cluted.gl savetexture $env(KV_SCRATCH)/x.clut" {bogus 2abc -1 nan} "expected $id but got \"%s\"\nusage: .cluted.gl savetexture path textureId" \
    {.cluted.gl deletetexture} {bogus 2abc -1 inf} "expected $id but got \"%s\"\nusage: .cluted.gl deletetexture textureId" \
    {.cluted.gl editclut} {bogus 1x} "expected $id but got \"%s\"\nusage: .cluted.gl editclut textureId" \
    {.cluted.gl addclutelement} {nan inf 1e39 abc {} 2abc 0x3} "expected $value but got \"%s\"\nusage: .cluted.gl addclutelement value" \
    {.cluted.gl setclutelement} {nan inf -1e39 abc {}} "expected $value but got \"%s\"\nusage: .cluted.gl setclutelement value" \
    {.cluted.gl modifyclutextents 0} {nan abc 1e39} "expected $value but got \"%s\"\nusage: .cluted.gl modifyclutextents newMaximum newMinimum" \
    {.cluted.gl createclutrange -1000 -3000} {nan abc {}} "expected $value but got \"%s\"\nusage: .cluted.gl createclutrange end start step" \
    {.cluted.gl createclutrange 4294967296 10} {8 0.5} "A ramp from 10 to 4294967296 by %s makes more than 2048 entries: take a larger step\nusage: .cluted.gl createclutrange end start step" \
    {kv tellObject .Animator.follow speed} {nan inf abc -1 2abc {}} "Invalid speed %s: $speed" \
    {kv posable set Window.main x} {0x3 abc nan 1e400 2abc} "expected a finite decimal number but got \"%s\"\n*" \
    {.glwindow setHeightExaggeration} {0x3 inf abc} "expected $value but got \"%s\"\nusage: .glwindow setHeightExaggeration <factor>" \
    {.glwindow limitScale} {nan 2abc} "expected $value but got \"%s\"\nusage: .glwindow limitScale ?<minimum>? ?<maximum>?" \
    {.glwindow distanceToFarPlane} {nan abc} "expected a finite decimal number but got \"%s\"\nusage: .glwindow distanceToFarPlane ?<distance>?" \
    {kv setTransparentBlendThreshold} {nan 0x1 2} "Argument expected between 0.0 and 1.0" \
    {.glwindow plotPoint world 0 0} {nan abc} "expected a finite decimal number but got \"%s\"\nusage: .glwindow plotPoint {world|screen} <x> <y> {<z>|<depth>}" \
    {.glwindow wheel} {0x3 1.5 abc} "usage: .glwindow wheel <steps>" \
    {.glwindow recordBookmark mark} {abc 1x} "expected a whole number but got \"%s\"\nusage: .glwindow recordBookmark <name> ?<level>?" \
] {
    foreach word $words {
        set failed [catch {{*}$command $word} m]
        set expected [string map [list %s $word] $message]
        set name "[lrange $command 0 1] {$word}"
        check $name [expr {$failed && [string match $expected $m]}] $m
    }
}
check nothing-changed [expr {[list [.side.objects size] [.side.textures size] [entries] [kv posable get Window.main xs]] eq $before}] \
    "$before / [list [.side.objects size] [.side.textures size] [entries] [kv posable get Window.main xs]]"
check speed-kept [expr {[kv tellObject .Animator.follow speed 3] eq {} && [kv getOrigin x] ne {}}]
# In-range words still work.
.cluted.gl addclutelement -2500
check entry-added [expr {[entries] == [lindex $before 2] + 1}] [entries]

# The widgets-visible flag: the user's to set; the 'w' key flips it.
set widgetVisible 2147483648
update
lassign [list [winfo rootx .glwindow] [winfo rooty .glwindow]] ox oy
exec xdotool mousemove [expr {$ox + 50}] [expr {$oy + 50}]
focus -force .glwindow
set deadline [expr {[clock milliseconds] + 30000}]
proc waitFlag {value then} {
    if {$::widgetVisible != $value && [clock milliseconds] < $::deadline} {
        after 20 [list waitFlag $value $then]
        return
    }
    uplevel #0 $then
}
exec xdotool key w
waitFlag 1 {
    check w-shows [expr {$widgetVisible == 1}] $widgetVisible
    exec xdotool key w
    waitFlag -1 {
        check w-hides [expr {$widgetVisible == -1}] $widgetVisible
        check alive [expr {[.side.objects size] == [lindex $before 0]}]
        puts DONE
        exit 0
    }
}
TCL
expect_done 76
expect_no_out "bgerror"
kv_grep_check no "no sanitizer report" "$KV_ERR" F "runtime error"
finish
