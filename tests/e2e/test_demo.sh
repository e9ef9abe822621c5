#!/usr/bin/env bash
# The demo scene as run.sh opens it: the seafloor with the chart, the
# scene's current texture, draped over it through its world file, and the
# survey objects and photographs, all made by the data/ scripts.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
kv_demo_data "$data"
shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl shots="$shots" -- -f "$data/demo.zeb" <<'TCL'
afterRefined 2500 {
    snap $shots/demo.png
    # The chart alone, without the photographs' magenta placeholders.
    kv tellObject photos hide
    afterRefined 300 {
        snap $shots/chart.png
        set textures [.side.textures get 0 end]
        check draped [expr {[lsearch -glob $textures {*chart.tfw}] >= 0}] $textures
        # The chart's 5 km grid lines are magenta: some of the terrain shows
        # red and blue well above green, which neither the chart's blue tints
        # nor the colour table's depth colours do.
        lassign [glOrigin] ox oy
        set w [winfo width .glwindow]
        set h [winfo height .glwindow]
        set magenta [exec convert $shots/chart.png -crop ${w}x${h}+$ox+$oy +repage -fx {(r > g + 0.08 && b > g + 0.08) ? 1 : 0} -format %\[fx:mean\] info:]
        check grid-lines [expr {$magenta > 0.004}] $magenta
        check photos [expr {[catch {kv tellObject photos image activate 3} r] == 0}] $r
        puts DONE
        exit 0
    }
}
TCL
expect_checks 3
expect_line DONE
expect_err_line "Loading $data/chart.tif"
expect_out "INFO: Loading texture"
cp "$shots/demo.png" "${KV_BUILD:-$KV_TMP}/demo.png" 2>/dev/null || true

# The opening view as a newcomer sees it.  Every photo board takes a real
# click (the pick reads its picture: "Texture selected" with its file, and
# the magenta placeholders give way to the pictures); every site label
# shows whole, right of its glyph (as many white pixels as the same label
# beside a bare point, which covers nothing); the depth labels stand at the
# heights they name ("0 km" at the sea surface); and the ruler's label stays
# readable where the terrain rises in front of it.
/usr/bin/python3 - "$data/sites.gdp" "$data/twins.gdp" <<'PY'
import sys
text = open(sys.argv[1]).read().replace("GLYPH COLUMN 5", "GLYPH POINT").replace("SIZE COLUMNS K 300", "SIZE CONSTANT 1")
open(sys.argv[2], "w").write(text)
PY
kv_tcl shots="$shots" data="$data" -- -f "$data/demo.zeb" <<'TCL'
# Runs the steps one after the other once the view has refined; a step
# that answers "wait" goes on by itself.
proc steps {args} {
    if {[llength $args] == 0} { puts DONE; exit 0 }
    afterRefined 300 [list runStep {*}$args]
}
proc runStep {first args} { if {[$first] ne "wait"} { steps {*}$args } }
proc crop {} {
    lassign [glOrigin] ox oy
    return [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy
}
# Pixels of a label's light grey letters (the lit raster colour of white)
# in shot a that shot b has not, within a widget region.
proc newWhite {a b x y w h {letter {u.r > 0.7 && abs(u.r - u.g) < 0.05 && abs(u.g - u.b) < 0.05}}} {
    lassign [glOrigin] ox oy
    set region ${w}x${h}+[expr {$ox + $x}]+[expr {$oy + $y}]
    set changed {abs(u.r - v.r) + abs(u.g - v.g) + abs(u.b - v.b) > 0.15}
    return [exec convert $a $b -crop $region +repage -fx "($letter && $changed) ? 1 : 0" -format {%[fx:round(mean * w * h)]} info:]
}
proc screenAt {x y z} { return [lrange [.glwindow plotPoint world $x $y $z] 0 1] }
# The magenta placeholders: {left right top bottom} of each, left to right.
proc boards {file} {
    set crop [crop]
    set mask {r > 0.7 && g < 0.15 && b > 0.7 ? 1 : 0}
    set w [winfo width .glwindow]
    set columns [exec convert $file -crop $crop +repage -fx $mask -scale ${w}x1! -depth 8 txt:-]
    set runs {}
    set start -1
    foreach line [split $columns \n] {
        if {![regexp {^(\d+),0: \((\d+)} $line -> x v]} continue
        if {$v > 0 && $start < 0} { set start $x }
        if {$v == 0 && $start >= 0} { lappend runs [list $start [expr {$x - 1}]]; set start -1 }
    }
    set found {}
    lassign [glOrigin] ox oy
    foreach run $runs {
        lassign $run x0 x1
        set h [winfo height .glwindow]
        set box [exec convert $file -crop [expr {$x1 - $x0 + 1}]x$h+[expr {$ox + $x0}]+$oy +repage -fx $mask -format {%@} info:]
        regexp {(\d+)x(\d+)\+(\d+)\+(\d+)} $box -> bw bh bx by
        lappend found [list $x0 $x1 $by [expr {$by + $bh - 1}]]
    }
    return $found
}
proc magenta {file} {
    return [exec convert $file -crop [crop] +repage -fx {r > 0.7 && g < 0.15 && b > 0.7 ? 1 : 0} -format {%[fx:mean]} info:]
}
proc clickBoards {} {
    snap $::shots/boards.png
    set ::boards [boards $::shots/boards.png]
    set ::magentaBefore [magenta $::shots/boards.png]
    check six-boards [expr {[llength $::boards] == 6}] $::boards
    foreach b $::boards {
        lassign $b x0 x1 y0 y1
        check board-size [expr {$x1 - $x0 >= 35 && $y1 - $y0 >= 20}] $b
    }
    set ::next 0
    clickNext
    return wait
}
proc clickNext {} {
    if {$::next >= [llength $::boards]} { steps pictures labels labelsHidden twins twinsHidden depths depthsHidden rulerZoom rulerKey rulerClick rulerLabel; return }
    lassign [lindex $::boards $::next] x0 x1 y0 y1
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + ($x0 + $x1) / 2}] [expr {$oy + ($y0 + $y1) / 2}] click 1
    incr ::next
    afterRefined 200 clickNext
}
proc pictures {} {
    snap $::shots/pictures.png
    set after [magenta $::shots/pictures.png]
    check pictures-shown [expr {$after < 0.1 * $::magentaBefore}] "$::magentaBefore -> $after"
    kv tellObject photos hide
}
# The sites as the demo shows them, then the same labels beside bare points.
proc labels {} { snap $::shots/labels.png; kv tellObject sites hide }
proc labelsHidden {} { snap $::shots/nolabels.png; kv loadobject $::data/twins.gdp }
proc twins {} { snap $::shots/twins.png; kv tellObject twins_gdp hide }
proc twinsHidden {} {
    snap $::shots/notwins.png
    set f [open $::data/sites.gdp]
    foreach line [split [read $f] \n] {
        if {[llength $line] != 6 || ![string is double -strict [lindex $line 0]]} continue
        lassign $line x y z letter glyph name
        lassign [screenAt $x $y $z] cx cy
        set cx [expr {int($cx)}]
        set cy [expr {int($cy)}]
        set shown [newWhite $::shots/labels.png $::shots/nolabels.png [expr {$cx - 60}] [expr {$cy - 16}] 260 24]
        set bare [newWhite $::shots/twins.png $::shots/notwins.png [expr {$cx - 60}] [expr {$cy - 16}] 260 24]
        puts "label $name: $shown of $bare"
        check label-$name [expr {$bare > 60 && $shown >= 0.95 * $bare}] "$shown of $bare"
        # Its first letters stand right of the glyph's middle.
        set left [newWhite $::shots/labels.png $::shots/nolabels.png [expr {$cx - 60}] [expr {$cy - 16}] 62 24]
        check label-right-$name [expr {$left == 0}] $left
    }
    close $f
    kv tellObject sites show
}
proc depths {} { snap $::shots/depths.png; kv tellObject depths hide }
proc depthsHidden {} {
    snap $::shots/nodepths.png
    # The frame's south-west vertical edge: its labels stand 200 m west of it
    # and 400 m south, and read away from the frame (they end left of their
    # point); scene height 4500 is the sea surface.
    lassign [screenAt -200.1 -400 4500] sx sy
    # The grid's letters are its pale yellow line colour.
    set yellow {u.r > 0.5 && u.g > 0.5 && u.b < 0.8 * u.r}
    set surface [newWhite $::shots/depths.png $::shots/nodepths.png [expr {int($sx) - 40}] [expr {int($sy) - 14}] 42 17 $yellow]
    puts "surface label at $sx $sy: $surface"
    check zero-at-surface [expr {$surface >= 15}] $surface
    kv tellObject depths show
}
# Close to the west flank of the southern seamount, where the ground rises
# right of a clicked point.
proc rulerZoom {} {
    kv posable set Window.main xyzphs 13000 7500 1250 25 0 0.4
}
proc rulerKey {} {
    snap $::shots/noruler.png
    focus -force .glwindow
    update
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + 20}] [expr {$oy + 20}] key r
}
proc rulerClick {} {
    set ::rx [expr {[winfo width .glwindow] / 2}]
    set ::ry [expr {[winfo height .glwindow] / 2}]
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + $::rx}] [expr {$oy + $::ry}] click 1
}
proc rulerLabel {} {
    snap $::shots/ruler.png
    set white [newWhite $::shots/ruler.png $::shots/noruler.png $::rx [expr {$::ry - 60}] 300 64]
    puts "ruler label: $white"
    check ruler-label [expr {$white >= 250}] $white
}
afterRefined 2500 {steps clickBoards}

TCL
expect_checks 20
expect_line DONE
kv_grep_check yes "six pictures picked" "$(grep -c 'Texture selected' <<<"$KV_OUT")" xF 6
for n in 0 1 2 3 4 5; do expect_out "photos/photo_$n.ppm"; done
expect_out "Position "
finish
