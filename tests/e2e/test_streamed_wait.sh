#!/usr/bin/env bash
# A picture the decoder streams row by row into its texture (a JPEG draped
# over terrain) is waited on as every long load is.  A stand-in kv-decode
# (found through KV_HELPER_DIR) runs the real decoder on the picture and
# stops it once it has written its first rows (where it waits for the
# viewer's leave until the picture is drawn, so the stop comes at that row
# however loaded the machine); the texture then goes up without the rest:
# for stall.jpg the decoder stays stopped, and the status line comes to
# say that the viewer waits on the decoder; a real Escape key gives the
# picture up: the status line and Help > Messages say so, the texture is
# gone from the scene and from the renderer's store (kv texturestore as
# before the picture), the decoders are gone, and the viewer answers.  For
# slow.jpg the stand-in tells progress while it holds the decoder and lets
# it go on once the status line has shown it (and a timer has made another
# view's GL context current meanwhile): the picture is then draped over the
# terrain in the view.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
helpers="$KV_TMP/helpers"
mkdir -p "$data" "$helpers"
python3 "$KV_ROOT/data/make_seafloor.py" "$data"
# 2048 x 2048 pixels over the grid's 36 x 30 km from its north-west corner:
# red, so that the drape shows in the view.
for name in stall slow; do
  convert -size 2048x2048 xc:'#ff0000' -type truecolor "$data/$name.ppm"
  cjpeg -quality 95 "$data/$name.ppm" >"$data/$name.jpg"
  rm -f "$data/$name.ppm"
  printf '17.578125\n0.0\n0.0\n-14.6484375\n500000.0\n7030000.0\n' >"$data/$name.jgw"
done

# The stand-in reads the header of the shared memory (descriptor 3) the
# decoder streams into: its fourth word counts the rows written.
cat >"$helpers/kv-decode" <<SH
#!/bin/sh
request="$helpers/request.\$\$"
cat >"\$request"
name=
if grep -qx 'stream 1' "\$request"; then
  if grep -q 'stall\.jpg' "\$request"; then name=stall; fi
  if grep -q 'slow\.jpg' "\$request"; then name=slow; fi
fi
if [ -z "\$name" ]; then
  exec "$KV_BUILD/kv-decode" <"\$request"
fi
"$KV_BUILD/kv-decode" <"\$request" &
real=\$!
echo "\$\$ \$real" >"$helpers/\$name.pids.tmp" && mv "$helpers/\$name.pids.tmp" "$helpers/\$name.pids"
while kill -0 \$real 2>/dev/null; do
  written=\$(od -An -t d4 -j 12 -N 4 /dev/fd/3 2>/dev/null | tr -d ' ')
  [ -n "\$written" ] && [ "\$written" -ge 1 ] && break
  sleep 0.01
done
kill -STOP \$real
echo "\$written" >"$helpers/\$name.stopped"
if [ \$name = slow ]; then
  printf 'kv-decode progress 1 reading 50\n' >&2
  while [ ! -e "$helpers/go" ]; do sleep 0.02; done
  kill -CONT \$real
fi
wait \$real
status=\$?
rm -f "\$request"
exit \$status
SH
chmod +x "$helpers/kv-decode"
export KV_HELPER_DIR="$helpers"

kv_tcl data="$data" helpers="$helpers" <<'TCL'
proc status {} {.status cget -text}
proc pids {name} {
    set file $::helpers/$name.pids
    return [expr {[file exists $file] ? [string trim [exec cat $file]] : {}}]
}
proc gone {pids} {
    foreach pid $pids { if {[file exists /proc/$pid]} { return 0 } }
    return [expr {[llength $pids] == 2}]
}
# The texture id of the last row of the Textures list ("id - name").
proc lastTexture {} { return [lindex [.side.textures get end] 0] }
# Watches the status line from a timer (timers run while the viewer waits);
# once it shows want, runs then (once).
proc watch {want then} {
    set text [status]
    if {[lsearch -exact $::seen $text] < 0} {lappend ::seen $text}
    if {$text eq $want} {
        uplevel #0 $then
        return
    }
    after 20 [list watch $want $then]
}
after 500 {
    kv loadobject $data/seafloor.gutm
    .glwindow bgcolor #000000
    focus -force .glwindow
    # The whole terrain in the view, draped with the colour table (which a
    # picture given up gives way to).
    kv posable set Window.main xyzphs 18000 15000 -2500 90 0 0.03
    .cluted.gl defaulttexture [lastTexture]
    afterRefined 300 {
        set ::objects [.side.objects get 0 end]
        set ::store [kv texturestore]
        set ::rows [.side.textures size]
        kv loadobject $data/stall.jgw
        set ::seen {}
        watch "Waiting for the decoder on stall.jpg (Escape gives up)" {exec xdotool key Escape}
        # Draped on the terrain, the picture goes up on the next drawing.
        whenTrue {[file exists $::helpers/stall.stopped]} {.cluted.gl defaulttexture [lastTexture]}
        whenTrue {[string match "*the load was given up*" [status]]} {
            check stall-waiting-shown \
                [expr {[lsearch -exact $::seen "Waiting for the decoder on stall.jpg (Escape gives up)"] >= 0}] $::seen
            check stall-stopped-mid-picture [file exists $::helpers/stall.stopped]
            check stall-given-up [string match "*stall.jpg*the load was given up*" [status]] [status]
            set kept [lsearch -all -inline $::messageList "*stall.jpg*the load was given up*"]
            check stall-messages-keep-it [expr {[llength $kept] >= 1}] $::messageList
            check stall-store-as-before [until {[kv texturestore] eq $::store}] "[kv texturestore] / $::store"
            check stall-texture-gone [expr {[.side.textures size] == $::rows}] [.side.textures get 0 end]
            check stall-scene-as-before [expr {[.side.objects get 0 end] eq $::objects}] [.side.objects get 0 end]
            check stall-decoders-gone [until {[gone [pids stall]]}] [pids stall]
            # The viewer answers, and loads the next picture.
            set ::seen {}
            # While it waits, a timer makes the colour-table editor's view
            # current (as its own redraw would): the bands still to come go
            # to the picture all the same.
            watch "Reading slow.jpg 50%" {
                # What is under way answers inside the wait, where every
                # other kv word is refused.
                set ::busyDuring [kv busy]
                .cluted.gl makecurrent
                exec touch $::helpers/go
            }
            kv loadobject $::data/slow.jgw
            whenTrue {[file exists $::helpers/slow.stopped]} {.cluted.gl defaulttexture [lastTexture]}
            whenTrue {[file exists $::helpers/go] && [gone [pids slow]]} {
                afterRefined 300 {
                    check slow-progress-shown [expr {[lsearch -exact $::seen "Reading slow.jpg 50%"] >= 0}] $::seen
                    check slow-stopped-mid-picture [file exists $::helpers/slow.stopped]
                    check slow-texture-kept [expr {[.side.textures size] == $::rows + 1}] [.side.textures get 0 end]
                    check slow-not-given-up [expr {![string match "*given up*" [status]]}] [status]
                    check slow-wait-over [expr {[status] ne "Reading slow.jpg 50%"}] [status]
                    check slow-busy-said [string match "busy: *slow.jpg is not done yet" $::busyDuring] $::busyDuring
                    check slow-busy-over [expr {[kv busy] eq {}}] [kv busy]
                    # The red picture over the terrain fills the view's middle.
                    snap $::data/slow.png
                    set w [winfo width .glwindow]
                    set h [winfo height .glwindow]
                    lassign [regionMean $::data/slow.png [expr {$w / 2 - 100}] [expr {$h / 2 - 60}] 200 120] r g b
                    check slow-picture-seen [expr {$r > 0.5 && $r > $g + 0.3 && $r > $b + 0.3}] "$r $g $b"
                    puts DONE
                    exit 0
                }
            }
        }
    }
}
TCL
expect_done 16
finish
