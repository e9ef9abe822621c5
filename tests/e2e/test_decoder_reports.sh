#!/usr/bin/env bash
# What the decoder reports of a picture it refuses reaches the window as the
# one refusal of the file the user named: by its absolute path, and by a
# relative name after a change of folder (the decoder is sent the absolute
# one, and its report must come back as the user's file, or the viewer's own
# words about the same file show as a second refusal beside it).
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data/pics"
# A JPEG cut short after its first marker: the decoder's reader refuses it.
printf '\377\330\377\340' >"$data/pics/cut.jpg"
head -c 300 /dev/zero | tr '\0' x >>"$data/pics/cut.jpg"
kv_tcl data="$data" <<'TCL'
foreach {name folder} [list [file join $data pics cut.jpg] $data cut.jpg $data/pics ./cut.jpg $data/pics \
                           pics/cut.jpg $data] {
    cd $folder
    set before [list [.side.textures size] [.side.objects size]]
    .status configure -text {}
    catch {kv loadobject $name}
    set status [.status cget -text]
    check "refused $name" [expr {[string match "Load failed: *JPEG datastream contains no image" $status] &&
                                 [string first $name $status] >= 0}] $status
    # One refusal: the reader's; none of the viewer's own after it.
    check "one refusal $name" [expr {[string first "; " $status] < 0 && [string first "more in Help" $status] < 0}] \
        $status
    check "nothing loaded $name" [expr {[list [.side.textures size] [.side.objects size]] eq $before}] \
        "$before [.side.textures get 0 end]"
}
puts DONE
exit 0
TCL
expect_done 12
expect_no_out "bgerror"
finish
