#!/usr/bin/env bash
# What a new user expects of the window, through real X events (xdotool):
# the wheel zooms a step per click; 'm' shows its measure in the status
# line; a load that fails says why in the status line whichever way it was
# asked for (File > Load also in a message box, -f, kv loadobject, the
# command link); File > Save Image and kv saveimage write the view as PNG at
# the window's size, pixel for pixel what the screen shows; the menus show
# their shortcuts and Help > Keys and mouse lists every binding made; a
# refused menu command says why in the status line; the wheel zooms a
# sub-window's view too.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
# A grid whose node data end early: refused by its reader with a reason.
printf 'BEGIN GUTM 1.1\nCOLS_ROWS 3 2\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2 3\n4\n' >"$data/short.gutm"
short_reason="The node data of short.gutm end after 4 values, before the grid of 3 x 2 nodes is full"

# 1. In the window, with real pointer and key events.
kv_tcl data="$data" short_reason="$short_reason" KV_TMP="$KV_TMP" <<'TCL'
proc scale {} {return [lindex [kv posable get Window.main s] 0]}
proc pixelAt {file x y} {
    return [exec convert $file -crop 1x1+$x+$y +repage -format {%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]} info:]
}
kv loadobject $data/seafloor.gutm
kv posable set Window.main xyzphs 18000 14000 -2500 90 0 0.035
afterRefined 1000 {
    lassign [glOrigin] ox oy
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    set cx [expr {$w / 2}]
    set cy [expr {$h / 2}]
    exec xdotool mousemove [expr {$ox + $cx}] [expr {$oy + $cy}]
    # No window manager gives the viewer the keyboard under Xvfb.
    focus -force .glwindow
    pollSteps {1 {
        # The next pixel to the right lies about this far away on the
        # seafloor under the pointer; the 'm' key says it with its unit.
        set a [.glwindow plotPoint screen $cx $cy -1]
        set b [.glwindow plotPoint screen [expr {$cx + 1}] $cy -1]
        set ::spacing [expr {hypot([lindex $b 0] - [lindex $a 0], [lindex $b 1] - [lindex $a 1])}]
        .status configure -text {}
        exec xdotool key m
    }} {{[.status cget -text] ne {}} {
        set text [.status cget -text]
        check m-in-status [regexp {^Pixel size at pointer: ([0-9.]+) m$} $text -> ::metres] $text
        check m-measure [expr {[info exists ::metres] && abs($::metres - $::spacing) < 0.25 * $::spacing}] "$text / $::spacing"
        # Zoomed in twice as far, a pixel covers half as much.
        set ::settled 0
        kv posable set Window.main s 0.07
        afterRefined 300 {set ::settled 1}
    }} {{$::settled} {
        .status configure -text {}
        exec xdotool key m
    }} {{[.status cget -text] ne {}} {
        set text [.status cget -text]
        check m-follows-zoom [expr {[regexp {([0-9.]+) m$} $text -> half] && abs($half / $::metres - 0.5) < 0.02}] "$text / $::metres"
        set s0 [scale]
        exec xdotool click 4
    }} {{[scale] != $s0} {
        set s1 [scale]
        check wheel-up-zooms-in-one-step [expr {abs($s1 / $s0 - 1.08) < 1e-4}] "$s0 -> $s1"
        exec xdotool click 5 click 5
    }} {{abs([scale] * 1.08 * 1.08 / $s1 - 1) < 1e-3} {
        set s2 [scale]
        check wheel-down-zooms-out-two-steps [expr {abs($s2 * 1.08 * 1.08 / $s1 - 1) < 1e-4}] "$s1 -> $s2"
        check wheel-keeps-centre [expr {[kv posable get Window.main xy] eq {18000.000000 14000.000000}}] [kv posable get Window.main xy]
        # Three clicks in and three out come back to the same scale.
        exec xdotool click 4 click 4 click 4 click 5 click 5 click 5
        # The clicks are through once the event loop has had them a while.
        set ::wheelDone 0
        after idle {after 300 {set ::wheelDone 1}}
    }} {{$::wheelDone} {
        check wheel-in-out-comes-back [expr {abs([scale] / $s2 - 1) < 1e-4}] "$s2 -> [scale]"
        # File > Load through its shortcut, the dialog typed into.
        exec xdotool key ctrl+o
    }} {{[dialogUp .__tk_filedialog]} {
        check load-dialog [winfo exists .__tk_filedialog]
        exec xdotool type --delay 5 $data/short.gutm
        exec xdotool key Return
    }} {{[dialogUp .__tk__messagebox]} {
        check load-box [winfo exists .__tk__messagebox]
        set message [expr {[winfo exists .__tk__messagebox] ? [.__tk__messagebox.msg cget -text] : {}}]
        set detail [expr {[winfo exists .__tk__messagebox] ? [.__tk__messagebox.dtl cget -text] : {}}]
        check load-box-text [expr {$message eq {Could not load short.gutm} && [string match "*$short_reason*" $detail]}] "$message / $detail"
        check load-menu-status [string match "Load failed: *$short_reason" [.status cget -text]] [.status cget -text]
        exec xdotool key Return
    }} {{![winfo exists .__tk__messagebox]} {
        check load-box-closed [expr {![winfo exists .__tk__messagebox]}]
        .status configure -text {}
        kv loadobject $data/missing.gutm
        check load-kv-status [expr {[.status cget -text] eq "Load failed: $data/missing.gutm: No such file"}] [.status cget -text]
        set notes [open $data/notes.txt w]
        puts $notes "Survey notes, day 2"
        close $notes
        kv loadobject $data/notes.txt
        check load-kind-status [expr {[.status cget -text] eq "Load failed: $data/notes.txt: not a picture, a grid or an object file this viewer knows (it starts with \"Survey notes, day 2\")"}] [.status cget -text]
        check no-box-for-kv [expr {![winfo exists .__tk__messagebox]}]
        # File > Save Image through its shortcut.
        exec xdotool key ctrl+i
    }} {{[dialogUp .__tk_filedialog]} {
        check save-dialog [winfo exists .__tk_filedialog]
        exec xdotool type --delay 5 $KV_TMP/menu.png
        exec xdotool key Return
    }} {{[string match Saved* [.status cget -text]]} {
        check saved-by-menu [file exists $KV_TMP/menu.png]
        check saved-status [string match {Saved menu.png (* pixels)} [.status cget -text]] [.status cget -text]
        set size [exec identify -format {%w %h} $KV_TMP/menu.png]
        check menu-image-size [expr {$size eq [list [winfo width .glwindow] [winfo height .glwindow]]}] $size
    }} {{1} {
        afterRefined 300 {
            kv saveimage $KV_TMP/kv.png
            snap $KV_TMP/screen.png
            lassign [glOrigin] ox oy
            set w [winfo width .glwindow]
            set h [winfo height .glwindow]
            set size [exec identify -format {%w %h} $KV_TMP/kv.png]
            check kv-image-size [expr {$size eq [list $w $h]}] "$size / $w $h"
            # The same pixels as the screen at known places: the corners,
            # the centre, the scale bar's middle and the terrain.
            set same 1
            set detail {}
            set lit 0
            foreach {x y} [list 0 0 [expr {$w - 1}] 0 0 [expr {$h - 1}] [expr {$w - 1}] [expr {$h - 1}]                                [expr {$w / 2}] [expr {$h / 2}] [expr {$w / 3}] [expr {$h / 3}]                                [expr {$w * 2 / 3}] [expr {$h * 3 / 4}] 100 [expr {$h / 2}]] {
                set saved [pixelAt $KV_TMP/kv.png $x $y]
                set shown [pixelAt $KV_TMP/screen.png [expr {$ox + $x}] [expr {$oy + $y}]]
                if {$saved ne $shown} {set same 0; lappend detail "$x,$y: $saved vs $shown"}
                if {[tcl::mathop::+ {*}$saved] > 60} {incr lit}
            }
            check kv-image-pixels $same $detail
            check kv-image-drawn [expr {$lit >= 3}] $lit
            check kv-image-refused [expr {[catch {kv saveimage $KV_TMP/none/x.png} m] && [string match {Cannot save the image *} $m]}] $m
            check kv-image-old-kept [expr {[catch {kv saveimage $KV_TMP/kv.png/x.png}] && [file size $KV_TMP/kv.png] > 0}]
            pollSteps {1 {
                # The menus show their shortcuts; the tools their keys.
                set accels {}
                foreach {m label} {file Load... file {Save Scene...} file {Save Image...} file Exit help {Keys and mouse...} tools Ruler tools Record tools Playback} {
                    lappend accels [.menubar.$m entrycget $label -accelerator]
                }
                check accelerators [expr {$accels eq {Ctrl+O Ctrl+S Ctrl+I Ctrl+Q F1 r * >}}] $accels
                exec xdotool key F1
            }} {{[winfo exists .keys] && [winfo ismapped .keys]} {
                check keys-window [expr {[winfo exists .keys] && [wm state .keys] eq {normal}}]
                set text [.keys.text get 1.0 end]
                set missing {}
                foreach row $::keyTable {
                    lassign $row group keys description
                    if {[string first "$keys\t$description" $text] < 0} {lappend missing $keys}
                }
                foreach k {r z * > m w h s f Space Escape {Wheel up} {Wheel down} {Button 2 drag}} {
                    if {[string first "\n$k\t" $text] < 0} {lappend missing $k}
                }
                check keys-listed [expr {$missing eq {}}] $missing
                # Every sequence bound on the views and the main window is a
                # row of the table: each row's sequences, bound on a probe,
                # read back as Tk writes them.
                frame .probe
                foreach row $::keyTable {
                    foreach {sequence script} [lindex $row 4] {bind .probe $sequence {#}}
                }
                set tabled [bind .probe]
                set unlisted {}
                foreach sequence [concat [bind .glwindow] [bind .]] {
                    if {[lsearch -exact $tabled $sequence] < 0} {lappend unlisted $sequence}
                }
                check bindings-tabled [expr {$unlisted eq {} && [llength [bind .glwindow]] >= 10}] "$unlisted / [bind .glwindow]"
                wm withdraw .keys
                focus -force .glwindow
                # A refused menu command: Playback while recording.
                exec xdotool key asterisk
            }} {{$recordingState == 1} {
                check recording [expr {$recordingState == 1}] $recordingState
                .status configure -text {}
                .menubar.tools invoke Playback
                check refused-status [string match {Playback refused: *} [.status cget -text]] [.status cget -text]
                exec xdotool key asterisk
            }} {{$recordingState == 0} {
                check stopped [expr {$recordingState == 0}] $recordingState
                .status configure -text {}
                .menubar.file invoke {Save Scene...}
            }} {{[dialogUp .__tk_filedialog]} {
                # A name the dialog takes but the system refuses for the
                # temporary file beside it: too long.
                exec xdotool type --delay 2 [list $KV_TMP/[string repeat a 248].zeb]
                exec xdotool key Return
            }} {{[string match {Save failed:*} [.status cget -text]]} {
                check save-refused-status [string match {Save failed: aaaa*.zeb: File name too long} [.status cget -text]] [.status cget -text]
                puts DONE
                exit 0
            }}
        }
    }}
}
TCL
expect_done 28

# 2. -f with a scene file whose one entry fails: the status line names it
#    once the first idle tick has loaded the file.
cat >"$data/mixed.zeb" <<'ZEB'
textures
objects
seafloor.gutm seafloor
short.gutm short
end
ZEB
kv_tcl short_reason="$short_reason" -- -f "$data/mixed.zeb" <<'TCL'
proc waitStatus {deadline} {
    if {[.status cget -text] ne {} || [clock milliseconds] > $deadline} {
        check f-status [string match "Load failed: *$::short_reason" [.status cget -text]] [.status cget -text]
        check f-good-entry-loaded [expr {[.side.objects get 0 end] eq {{0 - seafloor}}}] [.side.objects get 0 end]
        check f-no-box [expr {![winfo exists .__tk__messagebox]}]
        puts DONE
        exit 0
    }
    after 100 [list waitStatus $deadline]
}
waitStatus [expr {[clock milliseconds] + 30000}]
TCL
expect_done 3

# 3. The wheel in a sub-window zooms that view, not the main one.
kv_tcl data="$data" <<'TCL'
kv loadobject $data/seafloor.gutm
.glwindow createSubwindow
proc scaleOf {view} {return [lindex [kv posable get Window.$view s] 0]}
proc waitScale {deadline s0 main0} {
    if {[scaleOf sub0] == $s0 && [clock milliseconds] < $deadline} {
        after 50 [list waitScale $deadline $s0 $main0]
        return
    }
    set s1 [scaleOf sub0]
    check sub-wheel-zooms-in [expr {abs($s1 / $s0 - 1.08) < 1e-4}] "$s0 -> $s1"
    check main-untouched [expr {[scaleOf main] == $main0}] [scaleOf main]
    puts DONE
    exit 0
}
afterRefined 500 {
    set w $toglPath(sub0)
    exec xdotool mousemove [expr {[winfo rootx $w] + [winfo width $w] / 2}] [expr {[winfo rooty $w] + [winfo height $w] / 2}]
    set s0 [scaleOf sub0]
    set main0 [scaleOf main]
    exec xdotool click 4
    waitScale [expr {[clock milliseconds] + 30000}] $s0 $main0
}
TCL
expect_done 2

# 4. The command link: a load sent by another program.
if start_viewer; then
  send "$IOR" "kv loadobject [list $data/short.gutm]"
  expect_send 0 ""
  send "$IOR" ".status cget -text"
  expect_send 0 "Load failed: $data/short.gutm: $short_reason"
  stop_viewer
fi
finish
