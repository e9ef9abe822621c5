#!/usr/bin/env bash
# The colour-table editor in the running viewer: every sub-command end to
# end (textures loaded, saved, deleted, chosen; the table's entries added,
# set, deleted, rescaled, ramped, cleared), a drag on its red slider that
# recolours the terrain, its closing, and screenshots of the editor and of
# the demo seafloor draped with the lattice and the grid textures.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
python3 "$KV_ROOT/data/make_seafloor.py" "$data" >/dev/null
cp "$KV_ROOT/data/demo.zeb" "$KV_ROOT/data/demo_view.tcl" "$KV_ROOT/data/seafloor.grid" \
   "$KV_ROOT/data/seafloor.lat" "$data/"
# A lattice with a misplaced keyword: refused, the viewer goes on.
printf 'BEGIN LATTICE 1.0\nLATTICE\nWIDTH 256\n' >"$data/bad.lat"
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl_file data="$data" shots="$shots" <<'TCL'
proc textures {} { return [.side.textures get 0 end] }
proc idOf {name} {
    foreach entry [textures] { if {[lindex $entry 2] eq $name} { return [lindex $entry 0] } }
    return -1
}
# The entry lines of a saved table.
proc savedTable {id} {
    set file $::shots/table$id.clut
    .cluted.gl savetexture $file $id
    set f [open $file]
    set lines [split [string trim [read $f]] \n]
    close $f
    return $lines
}
# The mean colour of the middle of the main window in a new shot.
proc terrainColour {name} {
    snap $::shots/$name.png
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    return [regionMean $::shots/$name.png [expr {$w / 2 - 100}] [expr {$h / 2 - 60}] 200 120]
}
proc differs {a b} {
    foreach x $a y $b { if {abs($x - $y) > 0.03} { return 1 } }
    return 0
}

kv loadobject [file join $data demo.zeb]
# The scene lists its textures by their file names.
set ocean [idOf seafloor.clut]
set grid [idOf seafloor.grid]
set lattice [idOf seafloor.lat]
check demo-textures [expr {$ocean == 1 && $grid == 2 && $lattice == 3}] [textures]
check editor-built [expr {[winfo exists .cluted.gl] && [wm state .cluted] eq "withdrawn"}]

# Texture sub-commands.
check load-refused [expr {[catch {.cluted.gl loadtexture [file join $data bad.lat]} m] == 1 &&
                          [string match {Texture file *bad.lat was not loaded: ?*} $m]}] $m
check load-missing [expr {[catch {.cluted.gl loadtexture [file join $data none.grid]} m] == 1 &&
                          [string match {Texture file *none.grid was not loaded: No such file} $m]}] $m
check still-running [expr {[llength [textures]] == 4}] [textures]
.cluted.gl inittexture
check inittexture [expr {[llength [textures]] == 5}] [textures]
set spare [lindex [lindex [textures] end] 0]
check save-lattice [expr {[catch {.cluted.gl savetexture $shots/copy.lat $lattice}] == 0 &&
                          [file exists $shots/copy.lat]}]
check load-saved [expr {[catch {.cluted.gl loadtexture $shots/copy.lat} m] == 0}] $m
check save-refused [expr {[catch {.cluted.gl savetexture /nonexistent/dir/x.clut $ocean} m] == 1 &&
                          [string match {Texture 1 was not saved to *} $m]}] $m
check delete [expr {[catch {.cluted.gl deletetexture $spare}] == 0}]
check delete-again [expr {[catch {.cluted.gl deletetexture $spare} m] == 1 && $m eq "No texture $spare to delete"}] $m
check too-few-words [expr {[catch {.cluted.gl usecustomtexture 0} m] == 1 &&
                           [string match {wrong # args*} $m]}] $m
check editclut-refused [expr {[catch {.cluted.gl editclut $grid} m] == 1}] $m
.cluted.gl displaytexture $ocean 0 0 view
check displaytexture [expr {[llength [.cluted.view.clut find all]] > 5 &&
                            [string match {*.000000} [.cluted.view.max cget -text]]}] [.cluted.view.max cget -text]

# Element edits on the seafloor's table.
check editclut [expr {[catch {.cluted.gl editclut $ocean}] == 0}]
# Every value lies below 0: the entry at or above 0 is the highest, -100.
check height-label [expr {[.cluted.elementheight cget -text] eq "Height: -100.000000"}] [.cluted.elementheight cget -text]
set before [savedTable $ocean]
.cluted.gl addclutelement -1000
check add [expr {[lsearch $before {-1000.000000 *}] < 0 && [lsearch [savedTable $ocean] {-1000.000000 0 0 0 0}] >= 0}] [savedTable $ocean]
.cluted.gl setclutelement 50
check set [expr {[lsearch [savedTable $ocean] {50.000000 *}] >= 0 && [lsearch [savedTable $ocean] {-100.000000 *}] < 0}] [savedTable $ocean]
.cluted.gl deleteclutelement
check delete-element [expr {[lsearch [savedTable $ocean] {50.000000 *}] < 0}] [savedTable $ocean]
set saved [savedTable $ocean]
.cluted.gl modifyclutextents 2000 100
set t [savedTable $ocean]
check extents [expr {abs([lindex $t 1 0] - 100) < 0.01 && abs([lindex $t end-1 0] - 2000) < 0.01}] $t
.cluted.gl createclutrange 300 100 50
check range [expr {[lsearch [savedTable $ocean] {150.000000 *}] >= 0 && [lsearch [savedTable $ocean] {250.000000 *}] >= 0}] [savedTable $ocean]
.cluted.gl clearclut
.cluted.gl modifyclutextents 500 200
check clear-then-extents [expr {[savedTable $ocean] eq {clut1.0 {200.000000 0 0 255 255} done}}] [savedTable $ocean]
.cluted.gl addclutelement 400
check no-nan [expr {[string first nan [string tolower [savedTable $ocean]]] < 0}] [savedTable $ocean]

# Back to the seafloor's own table, loaded afresh, for the drag and shots.
.cluted.gl loadtexture [file join $data seafloor.clut]
set fresh [lindex [lindex [textures] end] 0]
.cluted.gl defaulttexture $fresh
.cluted.gl editclut $fresh
.cluted.gl usedeftexture 0
# The selected entry (the highest, -100) moved to -3300 colours the plain
# in the middle of the view (about -3480, up to the entry above).
.cluted.gl setclutelement -3300
afterRefined 2500 {
    set plain [terrainColour clut]
    showClutEditor
    # The editor: its strips and sliders are drawn.
    update
    set w [winfo width .cluted.gl]
    set h [winfo height .cluted.gl]
    snap $shots/editor.png
    set g [winfo rootx .cluted.gl]x[winfo rooty .cluted.gl]
    set lit [exec convert $shots/editor.png -crop ${w}x${h}+[winfo rootx .cluted.gl]+[winfo rooty .cluted.gl] +repage -fx {(r+g+b>0.1)?1:0} -format {%[fx:mean]} info:]
    check editor-drawn [expr {$lit > 0.15}] $lit
    # Grab the red slider with a click and drag it below its track: red 0.
    set x [expr {int(0.42 * $w)}]
    event generate .cluted.gl <ButtonPress-1> -x $x -y [expr {int(0.5 * $h)}]
    event generate .cluted.gl <ButtonRelease-1> -x $x -y [expr {int(0.5 * $h)}]
    event generate .cluted.gl <Motion> -x $x -y $h
    event generate .cluted.gl <ButtonPress-1> -x 5 -y 5
    update
    set t [savedTable $fresh]
    check drag-red [expr {[lsearch $t {-3300.000000 0 250 210 255}] >= 0}] $t
    # The editor is closed with the window manager's close: hidden.
    wm withdraw .cluted
    kv posable set Window.main xyzphs 18000 14000 900 50 20 0.028
    afterRefined 2500 {
        set red [terrainColour dragged]
        check terrain-recoloured [differs $plain $red] "$plain / $red"
        # Lattice and grid draped over the seafloor.
        .cluted.gl defaulttexture $lattice
        afterRefined 2500 {
            set lat [terrainColour lattice]
            check lattice-draped [differs $lat $red] "$lat / $red"
            .cluted.gl defaulttexture $grid
            afterRefined 2500 {
                set gr [terrainColour grid]
                check grid-draped [differs $gr $lat] "$gr / $lat"
                # 'q' hides the editor, which stays usable.
                showClutEditor
                update
                .cluted.gl keyboard 10 10 0 q 0 113
                update
                check q-hides [expr {[wm state .cluted] eq "withdrawn"}] [wm state .cluted]
                check after-q [expr {[catch {.cluted.gl editclut $ocean}] == 0}]
                puts DONE
                exit 0
            }
        }
    }
}
TCL
expect_checks 30
expect_line DONE
expect_err_line "width and height only specified for an image!"
for shot in editor lattice grid; do
  cp "$shots/$shot.png" "${KV_BUILD:-$KV_TMP}/clut_editor_$shot.png" 2>/dev/null || true
done
finish
