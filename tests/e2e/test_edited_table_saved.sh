#!/usr/bin/env bash
# A colour table edited in the editor is kept by Save Scene: written beside
# the scene under a name of its own, named in the saved scene, and told in
# the status line; the user's own table file is left as it was.  Driven as
# a user: the editor's buttons clicked, Ctrl+S and the save dialog typed,
# File > Clear Scene, then the saved scene reopened shows the edited colour.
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
cp "$data/seafloor.clut" "$KV_TMP/original.clut"
printf 'textures\nseafloor.clut ocean\nobjects\nflat.gutm flat ocean\nend\n' >"$data/scene.zeb"

kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
proc status {} {return [.status cget -text]}
proc centre {} {
    set shot [shot centre[incr ::shotCount]]
    return [regionMean $shot [expr {[winfo width .glwindow] / 2 - 10}] [expr {[winfo height .glwindow] / 2 - 10}] 20 20]
}
# Whether the middle of the view, where its colour is read, lies outside
# the editor's window.
proc viewUncovered {} {
    set x [expr {[winfo rootx .glwindow] + [winfo width .glwindow] / 2}]
    set y [expr {[winfo rooty .glwindow] + [winfo height .glwindow] / 2}]
    expr {$x + 10 < [winfo rootx .cluted] || $y + 10 < [winfo rooty .cluted]}
}
proc same {a b} {
    foreach x $a y $b { if {abs($x - $y) > 0.03} { return 0 } }
    return 1
}
set shotCount 0
afterRefined 300 {
    set before [centre]
    check blue-first [expr {[lindex $before 2] > 0.3 && [lindex $before 0] < 0.2}] $before
    # The table in the Textures list (before the editor's window can
    # cover it), then the editor's buttons.
    set ::tableRow [lsearch -glob [.side.textures get 0 end] {*seafloor.clut*}]
    xclickListEntry .side.textures $::tableRow
    check selected [waitFor {expr {[.side.textures curselection] ne {}}} 5000] [.side.textures curselection]
    # Aside, as a user moves it, so that it covers neither the menus nor
    # the view's middle, with its buttons on the screen.  Placed before it
    # maps: a place given in the same pass as the mapping is lost, and the
    # editor's swatches then stood where the view's colour is read.
    wm geometry .cluted +420+460
    showClutEditor
    update
    check view-uncovered [viewUncovered] "[wm geometry .cluted]"
    xclickWidget .cluted.textures.edit
    # The table's extents moved to 600..1000: the grid's 500 m fall below
    # the lowest entry and take its red.
    set ::clutEditor(max) 1000
    set ::clutEditor(min) 600
    xclickWidget .cluted.extents.apply
    set ::edited [centre]
    check recoloured [expr {![same $before $::edited]}] "$before / $::edited"
    focus -force .glwindow
    pollSteps {1 {
        exec xdotool key ctrl+s
    }} {{[dialogUp .__tk_filedialog]} {
        exec xdotool type --delay 5 $data/my.zeb
        exec xdotool key Return
    }} {{[string match {Saved my.zeb*} [status]]} {
        check told [string match {Saved my.zeb (* with its edited colour table my-seafloor.clut} [status]] [status]
        check kept [file exists $data/my-seafloor.clut]
        set f [open $data/my.zeb]; set text [read $f]; close $f
        check named [expr {[string first my-seafloor.clut $text] >= 0 && [string first "\nseafloor.clut" $text] < 0}] $text
        # The Textures row names the file the scene now refers to, as the
        # scene reopened lists it, and stays selected.
        set rows [.side.textures get 0 end]
        check row-renamed [expr {[lsearch -glob $rows {* - my-seafloor.clut}] == $::tableRow &&
                                 [lsearch -glob $rows {* - seafloor.clut}] < 0 &&
                                 [.side.textures curselection] == $::tableRow}] $rows
        # File > Clear Scene, the entry's own command (a click on the
        # menubar right after the save dialog closed did not post the menu
        # under Xvfb).
        .menubar.file invoke [.menubar.file index {Clear Scene}]
    }} {{[.side.objects size] == 0} {
        check cleared [expr {[.side.textures size] <= 1}] [.side.textures get 0 end]
        kv openobject $data/my.zeb
        set after [centre]
        check reopened-edited [same $after $::edited] "$after, edited $::edited, before $before"
        puts "EDITED $::edited"
        puts DONE
        exit 0
    }}
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/scene.zeb"
expect_done 10
holds "the user's own table is unchanged" cmp -s "$KV_TMP/original.clut" "$data/seafloor.clut"
edited=$(sed -n 's/^EDITED //p' <<<"$KV_OUT")

# The saved scene opened by a fresh viewer, which holds nothing of the
# first one's edits, shows the edited colour.
kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
afterRefined 300 {
    set shot [shot fresh]
    set got [regionMean $shot [expr {[winfo width .glwindow] / 2 - 10}] [expr {[winfo height .glwindow] / 2 - 10}] 20 20]
    # Red as the edited table gives it (the original gives blue); the
    # shade may differ a little from the live view's.
    lassign $got r g b
    check fresh-edited [expr {$r > 0.5 && $b < 0.2 && [lindex $edited 0] > 0.5 && [lindex $edited 2] < 0.2}] "$got, edited $edited"
    puts DONE
    exit 0
}
TCL
kv_preamble edited="$edited"
kv_run "$KV_PREAMBLE"$'\n'"source [list $KV_TMP/test.tcl]" -f "$data/my.zeb"
expect_done 1
finish
