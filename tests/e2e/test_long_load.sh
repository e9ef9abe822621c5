#!/usr/bin/env bash
# A long load keeps the window answering and gives way to Escape.  A
# stand-in kv-decode (found through KV_HELPER_DIR) hands every request to
# the real decoder but the warp of slow.tif, which it holds: in one run it
# tells progress up to 40% first, in another it says nothing.  While the
# viewer waits, the status line shows the progress (or that it waits on the
# decoder), timers and idle handlers run, and the status line repaints on
# the screen; a real Escape key gives the load up: the status line and
# Help > Messages say so, the scene holds what it held before, and the
# decoder process is gone.  With -f, the window is on the screen and drawn
# before the load begins, and shows the same progress.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
helpers="$KV_TMP/helpers"
mkdir -p "$data" "$helpers"
# A small geographic grid: loading it warps it into the scene's UTM zone.
gdal_create -q -of GTiff -outsize 64 64 -bands 1 -ot Float32 -burn 5 -a_srs EPSG:4326 \
  -a_ullr -10 60 -9.9 59.9 "$data/slow.tif"
gdal_create -q -of GTiff -outsize 32 32 -bands 1 -ot Float32 -burn 7 -a_srs EPSG:4326 \
  -a_ullr -10 60 -9.95 59.95 "$data/first.tif"

cat >"$helpers/kv-decode" <<SH
#!/bin/sh
request="$helpers/request.\$\$"
cat >"\$request"
if grep -qx grid "\$request" && grep -q 'slow\.tif' "\$request"; then
  rm -f "\$request"
  echo \$\$ >"$helpers/held.pid.tmp" && mv "$helpers/held.pid.tmp" "$helpers/held.pid"
  if [ "\$(cat "$helpers/mode")" = progress ]; then
    for p in 10 20 30 40; do printf 'kv-decode progress 1 warping %d\n' \$p >&2; done
  fi
  exec sleep 600
fi
exec "$KV_BUILD/kv-decode" <"\$request"
SH
chmod +x "$helpers/kv-decode"
export KV_HELPER_DIR="$helpers"

# The status line's region of a screenshot.
status_crop() {
  convert "$1" -crop "$2" +repage "$3"
}

# In the viewer: loads first.tif, then slow.tif while a timer watches the
# status line; once it shows $want, a screenshot is taken and a real
# Escape pressed.  Prints what it saw for the checks after.
long_load_script() {
  cat <<'TCL'
after 500 {
    kv loadobject $data/first.tif
    set before [.side.objects get 0 end]
    update
    set sx [winfo rootx .status]; set sy [winfo rooty .status]
    set ::crop [winfo width .status]x[winfo height .status]+$sx+$sy
    exec sh -c "xwd -root -silent | convert xwd:- [list $data/before.png]"
    set ::seen {}
    set ::stage watching
    set ::idleRuns 0
    set ::idleAtEscape -1
    proc idleCount {} {incr ::idleRuns; after 5 {after idle idleCount}}
    proc watch {} {
        set text [.status cget -text]
        if {[lsearch -exact $::seen $text] < 0} {lappend ::seen $text}
        switch $::stage {
            watching {if {$text eq $::want} {set ::stage shoot; set ::idleAtWant $::idleRuns}}
            shoot {
                # Two timer rounds on: the label has repainted and its
                # drawing has reached the server.
                exec sh -c "xwd -root -silent | convert xwd:- [list $::data/during.png]"
                set ::stage escape
            }
            escape {
                set ::idleAtEscape $::idleRuns
                exec xdotool key Escape
                set ::stage sent
            }
        }
        after 20 watch
    }
    idleCount
    watch
    kv loadobject $data/slow.tif
    after cancel watch
    check progress-shown [expr {[lsearch -exact $::seen $::want] >= 0}] $::seen
    check idle-handlers-ran [expr {$::idleAtEscape > $::idleAtWant && $::idleAtWant > 0}] "$::idleAtWant $::idleAtEscape"
    set status [.status cget -text]
    check status-given-up [string match "Load failed:*slow.tif*the load was given up*" $status] $status
    set kept [lsearch -all -inline $::messageList "*slow.tif*the load was given up*"]
    check messages-keep-it [expr {[llength $kept] == 1}] $::messageList
    check scene-as-before [expr {[.side.objects get 0 end] eq $before}] "[.side.objects get 0 end] / $before"
    set ::firstPid [string trim [exec cat $helpers/held.pid]]
    check decoder-gone [expr {![file exists /proc/$::firstPid]}] $::firstPid
    puts "CROP $::crop"
    # The same file loaded again once the viewer's idle loop has run on (as
    # a user's next File > Load comes): a decoder gets it again, not a
    # memory of the load that was given up.
    set ::passAtGiveUp $::idleProcPending
    file delete $helpers/held.pid
    proc retry {} {
        if {$::idleProcPending eq $::passAtGiveUp} {
            after 10 retry
            return
        }
        set ::seen {}
        set ::stage watching
        watch
        kv loadobject $::data/slow.tif
        after cancel watch
        set pid [expr {[file exists $::helpers/held.pid] ? [string trim [exec cat $::helpers/held.pid]] : ""}]
        check again-decoded [expr {$pid ne "" && $pid ne $::firstPid && ![file exists /proc/$pid]}] "$pid $::firstPid"
        check again-shown [expr {[lsearch -exact $::seen $::want] >= 0}] $::seen
        set status [.status cget -text]
        check again-given-up [string match "Load failed:*slow.tif*the load was given up*" $status] $status
        puts DONE
        exit 0
    }
    retry
}
TCL
}

# Runs one long load with the stand-in in mode, watching for want.
run_long_load() {
  local mode=$1 want=$2
  echo "$mode" >"$helpers/mode"
  rm -f "$helpers/held.pid"
  kv_tcl data="$data" helpers="$helpers" want="$want" < <(long_load_script)
  expect_done 9
  crop=$(sed -n 's/^CROP //p' <<<"$KV_OUT")
  status_crop "$data/before.png" "$crop" "$data/before-status.png"
  status_crop "$data/during.png" "$crop" "$data/during-status.png"
  differing=$(compare -metric AE "$data/before-status.png" "$data/during-status.png" null: 2>&1 || true)
  holds "the status line repainted during the $mode load ($differing pixels changed)" \
    test "${differing%% *}" -gt 20
  # The progress lines of first.tif's decoder, which ended well, are the
  # wait's, not the terminal's.
  expect_no_out "kv-decode progress"
  holds "no progress line on the error stream" bash -c '! grep -q "kv-decode progress" <<<"$1"' _ "$KV_ERR"
}

run_long_load progress "Warping slow.tif 40%"
run_long_load quiet "Waiting for the decoder on slow.tif (Escape gives up)"

# File > Load (Ctrl+O and the file dialog, as a user opens a file): where
# the dialog was, the view is repainted before the long load begins; the
# load shows its progress, and Escape gives it up without a box to say so.
echo progress >"$helpers/mode"
rm -f "$helpers/held.pid"
kv_tcl data="$data" helpers="$helpers" <<'TCL'
proc status {} {.status cget -text}
proc shoot {name} {exec sh -c "xwd -root -silent | convert xwd:- [list $::data/$name.png]"}
after 500 {
    kv loadobject $data/first.tif
    update idletasks
    puts "VIEW [winfo width .glwindow]x[winfo height .glwindow]+[winfo rootx .glwindow]+[winfo rooty .glwindow]"
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + 200}] [expr {$oy + 200}]
    focus -force .glwindow
    afterRefined 300 {
        shoot menu-before
        pollSteps {1 {
            exec xdotool key ctrl+o
        }} {{[dialogUp .__tk_filedialog]} {
            exec xdotool type --delay 2 $data/slow.tif
            exec xdotool key Return
        }} {{[status] eq "Warping slow.tif 40%"} {
            set ::dialogGone [expr {![winfo exists .__tk_filedialog] || ![winfo ismapped .__tk_filedialog]}]
        }} {1 {
            shoot menu-during
        }} {1 {
            exec xdotool key Escape
        }} {{[string match "Load failed:*" [status]]} {
            check menu-dialog-gone $::dialogGone
            check menu-given-up [string match "Load failed:*slow.tif*the load was given up*" [status]] [status]
            check menu-no-box [expr {![winfo exists .__tk__messagebox]}]
            check menu-scene-kept [expr {[.side.objects size] == 1}] [.side.objects get 0 end]
            puts DONE
            exit 0
        }}
    }
}
TCL
expect_done 4
view=$(sed -n 's/^VIEW //p' <<<"$KV_OUT")
convert "$data/menu-before.png" -crop "$view" +repage "$data/menu-before-view.png"
convert "$data/menu-during.png" -crop "$view" +repage "$data/menu-during-view.png"
differing=$(compare -metric AE "$data/menu-before-view.png" "$data/menu-during-view.png" null: 2>&1 || true)
holds "the view shows no trace of the file dialog during the load ($differing pixels differ)" \
  test "${differing%% *}" -lt 200

# With -f the load begins on the window's first ticks, perhaps before a line
# of standard input is read: the configuration watches the status line's
# notices from the start (the user interface's own, wrapped once it is
# defined), takes the screenshot and presses Escape at the progress.
echo progress >"$helpers/mode"
rm -f "$helpers/held.pid"
kv_use_conf "$KV_TMP/ui-f" 'set ::notices {}' \
  "set ::shotFile [list $data/opening.png]" \
  'trace add execution proc leave {apply {{command args} {
    if {[lindex $command 1] ne "progressNotice" || [llength [info commands uiProgressNotice]]} return
    rename progressNotice uiProgressNotice
    proc progressNotice {text} {
        lappend ::notices $text
        if {$text eq "Warping slow.tif 40%"} {
            exec sh -c "xwd -root -silent | convert xwd:- [list $::shotFile]"
            exec xdotool key Escape
        }
        uiProgressNotice $text
    }
  }}}'
kv_tcl helpers="$helpers" -- -f "$data/slow.tif" <<'TCL'
proc untilGivenUp {} {
    if {![string match "Load failed:*" [.status cget -text]]} {
        after 50 untilGivenUp
        return
    }
    check f-progress-shown [expr {[lsearch -exact $::notices "Warping slow.tif 40%"] >= 0}] $::notices
    set status [.status cget -text]
    check f-status-given-up [string match "Load failed:*slow.tif*the load was given up*" $status] $status
    check f-scene-empty [expr {[.side.objects size] == 0}] [.side.objects get 0 end]
    set pid [string trim [exec cat $::helpers/held.pid]]
    check f-decoder-gone [expr {![file exists /proc/$pid]}] $pid
    update idletasks
    puts "VIEW [winfo width .glwindow]x[winfo height .glwindow]+[winfo rootx .glwindow]+[winfo rooty .glwindow]"
    puts DONE
    exit 0
}
untilGivenUp
TCL
expect_done 4
view=$(sed -n 's/^VIEW //p' <<<"$KV_OUT")
# The view's compass and scale bars were drawn before the load began: the
# view is not black in the screenshot taken during it.
lit=$(convert "$data/opening.png" -crop "$view" +repage -colorspace gray -threshold 20% -format '%[fx:int(mean*w*h)]' info: 2>&1)
holds "the view was drawn before the -f load began ($lit lit pixels)" test "${lit:-0}" -gt 200

finish
