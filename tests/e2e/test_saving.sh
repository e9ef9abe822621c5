#!/usr/bin/env bash
# Saving as the user meets it, through real keys, clicks and the file
# dialogs: a scene with a ruler post planted by a click and objects made
# from the Objects menu is saved with Ctrl+S, every object written into the
# scene's folder, the status line saying what was saved; Clear Scene takes
# the textures too; opening the scene again (Ctrl+O) brings back every
# object and the view it was saved with, the picture on the screen the same.
# A save over a device, a FIFO or a folder is refused with the reason and
# leaves the name as it was; over a symbolic link it writes the file the
# link names and keeps the link.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
out="$KV_TMP/scenes"
mkdir -p "$out/real" "$out/folder.png"
mkfifo "$out/pipe.zeb" "$out/pipe.png"
# A device node of our own (the null device): the test never risks the
# machine's.
mknod "$out/device.png" c 1 3
ln -s real/linked.zeb "$out/link.zeb"
ln -s real/linked.png "$out/link.png"
cp "$KV_TEST_DATA/scene/first.sample" "$data/lone.sample"

kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
set out $::env(KV_SAVE_OUT)
proc view {} {return [list {*}[kv posable get Window.main xyzphrs] [.glwindow getHeightExaggeration]]}
proc sameView {a b} {
    foreach x $a y $b {if {abs($x - $y) > 1e-3 * (1 + abs($x))} {return 0}}
    return 1
}
proc rows {list} {
    set names {}
    foreach row [$list get 0 end] {lappend names [join [lrange [split $row -] 1 end] -]}
    return $names
}
proc typeInDialog {path} {
    exec xdotool type --delay 2 $path
    exec xdotool key Return
}
# The difference of two shots over the middle of the view, where no
# sub-window stands: the fraction of pixels that differ.
proc shotDifference {a b} {
    lassign [glOrigin] ox oy
    set w [expr {[winfo width .glwindow] / 2}]
    set h [expr {[winfo height .glwindow] / 2}]
    set crop ${w}x${h}+[expr {$ox + $w / 2}]+[expr {$oy + $h / 2}]
    foreach shot [list $a $b] part {a b} {exec convert $shot -crop $crop +repage $::shots/middle-$part.png}
    # compare answers 1 when the pictures differ, and says by how much.
    catch {exec compare -metric AE -fuzz 10% $::shots/middle-a.png $::shots/middle-b.png null:} n
    return [expr {[lindex $n 0] / double($w * $h)}]
}

# Compares the reopened scene with the saved one's picture.  On a loaded
# machine refinement may not have begun when the first check looks, so a
# picture that still differs is taken again, a second apart, a few times.
proc compareWhenSettled {tries} {
    set d [shotDifference $::shotBefore [shot after]]
    if {$d >= 0.02 && $tries > 1} {
        after 1000 [list afterRefined 0 [list compareWhenSettled [expr {$tries - 1}]]]
        return
    }
    check same-picture [expr {$d < 0.02}] $d
    set ::compared 1
}

kv openobject $data/seafloor.gutm
kv loadobject $data/seafloor.clut
afterRefined 500 {
    lassign [glOrigin] ox oy
    set cx [expr {[winfo width .glwindow] / 2}]
    set cy [expr {[winfo height .glwindow] / 2}]
    focus -force .glwindow
    exec xdotool mousemove --sync [expr {$ox + $cx}] [expr {$oy + $cy}]
    # A ruler post: 'r', then a press on the seafloor.
    exec xdotool key r
    exec xdotool click 1
    .menubar.objects.mSampleObject invoke {New SampleObject}
    .menubar.objects.mHugin invoke {New Hugin}
    # A view of the user's own: two steps of the wheel in, a steeper
    # exaggeration.
    exec xdotool click 4 click 4
    .glwindow setHeightExaggeration 2.5
    pollSteps {{[.side.objects size] == 4} {
        check made [expr {[.side.objects size] == 4}] [rows .side.objects]
        set ::before [rows .side.objects]
        afterRefined 300 {
            set ::viewBefore [view]
            set ::shotBefore [shot before]
            set ::saved 1
        }
    }} {{[info exists ::saved]} {
        .status configure -text {}
        focus -force .glwindow
        exec xdotool key ctrl+s
    }} {{[dialogUp .__tk_filedialog]} {
        typeInDialog $out/harbour.zeb
    }} {{[string match Saved* [.status cget -text]]} {
        check saved-status [expr {[.status cget -text] eq {Saved harbour.zeb (4 objects, 1 textures)}}] [.status cget -text]
        set written [lsort [glob -nocomplain -tails -directory $out *Object* *Post* Hugin*]]
        check written-beside [expr {[llength $written] == 3}] $written
        .menubar.file invoke {Clear Scene}
    }} {{[.side.objects size] == 0} {
        # Only the built-in colour table is left.
        check textures-cleared [expr {[.side.textures size] == 1}] [.side.textures get 0 end]
        focus -force .glwindow
        exec xdotool key ctrl+o
    }} {{[dialogUp .__tk_filedialog]} {
        typeInDialog $out/harbour.zeb
    }} {{[.side.objects size] == 4} {
        check reopened [expr {[rows .side.objects] eq $::before}] "[rows .side.objects] / $::before"
        check view-kept [sameView [view] $::viewBefore] "[view] / $::viewBefore"
        afterRefined 300 {compareWhenSettled 10}
    }} {{[info exists ::compared]} {
        # After Clear Scene the next save names no texture of the scene
        # before.
        .menubar.file invoke {Clear Scene}
        kv loadobject $data/lone.sample
        # A terrain grid made empty has nothing to write: the save says
        # which object it could not write and why, and lists the rest.
        .menubar.objects.mGutm invoke {New Gutm}
        saveScene $out/lone.zeb
        set grid [string trim [lindex [rows .side.objects] end]]
        check says-not-written [expr {[.status cget -text] eq "Saved lone.zeb (1 objects, 0 textures); not written: $grid: Gutm objects cannot be written to a file"}] [.status cget -text]
        set f [open $out/lone.zeb]; set text [read $f]; close $f
        check no-old-textures [string match "textures\nobjects\n*" $text] $text
        # Saving over names that are not files.
        .status configure -text {}
        focus -force .glwindow
        exec xdotool key ctrl+i
    }} {{[dialogUp .__tk_filedialog]} {
        typeInDialog $out/device.png
    }} {{[string match *__tk__messagebox* [focus]]} {
        # The dialog asks whether to replace what has that name: yes.
        exec xdotool key Return
    }} {{[.status cget -text] ne {}} {
        check device-refused [expr {[.status cget -text] eq "Save failed: device.png: is a device"}] [.status cget -text]
        .status configure -text {}
        focus -force .glwindow
        exec xdotool key ctrl+s
    }} {{[dialogUp .__tk_filedialog]} {
        typeInDialog $out/pipe.zeb
    }} {{[string match *__tk__messagebox* [focus]]} {
        exec xdotool key Return
    }} {{[.status cget -text] ne {}} {
        check fifo-refused [expr {[.status cget -text] eq "Save failed: pipe.zeb: is a FIFO" && [string match "* refusal {pipe.zeb: is a FIFO}" [lindex $::messageList end]]}] "[.status cget -text] / [lindex $::messageList end]"
        check folder-refused [expr {[catch {kv saveimage $out/folder.png} m] && $m eq "Cannot save the image $out/folder.png: is a folder"}] $m
        check fifo-image-refused [expr {[catch {kv saveimage $out/pipe.png} m] && [string match {*: is a FIFO} $m]}] $m
        check image-through-link [expr {![catch {kv saveimage $out/link.png} m]}] $m
        saveScene $out/link.zeb
        check scene-through-link [string match {Saved link.zeb (*} [.status cget -text]] [.status cget -text]
        puts DONE
        exit 0
    }}
}
TCL
export KV_SAVE_OUT="$out"
kv_run "source [list $KV_TMP/test.tcl]"
expect_done 15
expect_no_out "bgerror"

# The names that are not files are what they were, and the links are links
# still, to files that were written.
for name in device.png:c pipe.zeb:p pipe.png:p folder.png:d link.zeb:l link.png:l; do
  checks=$((checks + 1))
  kind=$(stat -c %A "$out/${name%%:*}" | cut -c1)
  [ "$kind" = "${kind:0:1}" ] && [ "$kind" = "${name##*:}" ] || { echo "FAIL: $out/${name%%:*} is now of kind $kind"; failures=$((failures + 1)); }
done
checks=$((checks + 1))
if ! head -n1 "$out/real/linked.zeb" | grep -qx textures || ! identify "$out/real/linked.png" >/dev/null 2>&1; then
  echo "FAIL: the files the links name were not written"
  failures=$((failures + 1))
fi
checks=$((checks + 1))
leftovers=$(find "$out" -name '*.tmp*' -o -name 'pipe.view.tcl')
if [ -n "$leftovers" ]; then
  echo "FAIL: temporary files, or the view of a scene not saved, left: $leftovers"
  failures=$((failures + 1))
fi
finish
