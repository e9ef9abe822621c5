#!/usr/bin/env bash
# An entry added in the colour-table editor is transparent black (alpha 0):
# colour tables are not blended, so the heights it takes draw in its colour,
# black, and the table saved with the scene draws the same when the scene
# is reopened, in this viewer after File > Clear Scene and in a fresh one.
# Driven as a user: the table's row and the editor's buttons clicked, the
# entry's value typed, Ctrl+S and Ctrl+O with the names typed into the
# dialogs.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
# A flat grid 500 m above its origin; the table colours it blue (the first
# entry not below 500 is 1000's).
{
  printf 'BEGIN GUTM 1.1\nCOLS_ROWS 20 20\nCELLSIZE 100\nSHAPE FULLGRID\nLOCAL_ORIGIN 500000 7000000 0\n'
  for r in $(seq 20); do printf '500 %.0s' $(seq 20); echo; done
} >"$data/flat.gutm"
printf 'clut1.0\n0 255 0 0 255\n1000 0 0 255 255\ndone\n' >"$data/seafloor.clut"
printf 'textures\nseafloor.clut ocean\nobjects\nflat.gutm flat ocean\nend\n' >"$data/scene.zeb"

kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc status {} {return [.status cget -text]}
proc centre {} {
    set shot [shot centre[incr ::shotCount]]
    return [regionMean $shot [expr {[winfo width .glwindow] / 2 - 10}] [expr {[winfo height .glwindow] / 2 - 10}] 20 20]
}
proc same {a b} {
    foreach x $a y $b { if {abs($x - $y) > 0.03} { return 0 } }
    return 1
}
# Whether the middle of the view lies outside the editor's window.
proc viewUncovered {} {
    set x [expr {[winfo rootx .glwindow] + [winfo width .glwindow] / 2}]
    set y [expr {[winfo rooty .glwindow] + [winfo height .glwindow] / 2}]
    expr {$x + 10 < [winfo rootx .cluted] || $y + 10 < [winfo rooty .cluted]}
}
set shotCount 0
afterRefined 300 {
    set before [centre]
    check blue-first [expr {[lindex $before 2] > 0.3 && [lindex $before 0] < 0.2}] $before
    set row [lsearch -glob [.side.textures get 0 end] {*seafloor.clut*}]
    xclickListEntry .side.textures $row
    check selected [waitFor {expr {[.side.textures curselection] ne {}}} 5000] [.side.textures curselection]
    # Aside, placed before it maps, with its buttons on the screen.
    wm geometry .cluted +420+460
    showClutEditor
    update
    check view-uncovered [viewUncovered] [wm geometry .cluted]
    xclickWidget .cluted.textures.edit
    # The entry's value typed over the one shown, then Add: an entry at 600
    # that the grid's 500 m now take.
    xclickWidget .cluted.element.value
    exec xdotool key End
    for {set i 0} {$i < 12} {incr i} { exec xdotool key BackSpace }
    exec xdotool type --delay 5 600
    check typed [waitFor {expr {$::clutEditor(value) eq "600"}} 5000] $::clutEditor(value)
    xclickWidget .cluted.element.add
    set ::live [centre]
    lassign $::live r g b
    check live-transparent-black [expr {$r < 0.05 && $g < 0.05 && $b < 0.05}] "$::live, before $before"
    focus -force .glwindow
    pollSteps {1 {
        exec xdotool key ctrl+s
    }} {{[dialogUp .__tk_filedialog]} {
        typeInDialog $data/t.zeb
    }} {{[string match {Saved t.zeb*} [status]]} {
        check told [string match {*with its edited colour table t-seafloor.clut} [status]] [status]
        set f [open $data/t-seafloor.clut]; set table [read $f]; close $f
        check saved-transparent [expr {[lsearch -exact [split $table \n] {600.000000 0 0 0 0}] >= 0}] $table
        .menubar.file invoke [.menubar.file index {Clear Scene}]
    }} {{[.side.objects size] == 0} {
        focus -force .glwindow
        exec xdotool key ctrl+o
    }} {{[dialogUp .__tk_filedialog]} {
        typeInDialog $data/t.zeb
    }} {{[.side.objects size] == 1} {
        set after [centre]
        check reopened-as-live [same $after $::live] "$after, live $::live, before $before"
        puts "LIVE $::live"
        puts DONE
        exit 0
    }}
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/scene.zeb"
expect_done 8
live=$(sed -n 's/^LIVE //p' <<<"$KV_OUT")

# A fresh viewer, which holds nothing of the first one's edits, opens the
# saved scene with the same colour at the same place.
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
afterRefined 300 {
    set shot [shot fresh]
    set got [regionMean $shot [expr {[winfo width .glwindow] / 2 - 10}] [expr {[winfo height .glwindow] / 2 - 10}] 20 20]
    set same 1
    foreach x $got y $live { if {abs($x - $y) > 0.03} { set same 0 } }
    check fresh-as-live [expr {$same && [llength $live] == 3}] "$got, live $live"
    puts DONE
    exit 0
}
TCL
kv_preamble live="$live"
kv_run "$KV_PREAMBLE"$'\n'"source [list $KV_TMP/test.tcl]" -f "$data/t.zeb"
expect_done 1
finish
