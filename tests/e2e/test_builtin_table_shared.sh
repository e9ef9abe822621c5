#!/usr/bin/env bash
# The built-in colour table, made the scene's texture by a double click on
# its row, colours a flat grid by its height from the first frame drawn
# after, in the main view and in a sub-window alike: the sub-window's
# context shares the table only through a texture name of the table's own
# (the contexts' default textures are not shared), and the store counts the
# table's one level.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
# A flat grid 450 m above its origin: the built-in table's entry at 500,
# (160, 250, 160), colours it.
{
  printf 'BEGIN GUTM 1.1\nCOLS_ROWS 20 20\nCELLSIZE 100\nSHAPE FULLGRID\nLOCAL_ORIGIN 500000 7000000 0\n'
  for r in $(seq 20); do printf '450 %.0s' $(seq 20); echo; done
} >"$data/flat.gutm"
printf 'textures\nobjects\nflat.gutm flat default\nend\n' >"$data/scene.zeb"

kv_pointer_script "$data"
cat >>"$KV_TMP/test.tcl" <<'TCL'
# The mean colour of a 20 x 20 square about the middle of widget w in shot.
proc middleOf {shot w} {
    set x [expr {[winfo rootx $w] + [winfo width $w] / 2 - 10}]
    set y [expr {[winfo rooty $w] + [winfo height $w] / 2 - 10}]
    return [exec convert $shot -crop 20x20+$x+$y +repage -format {%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]} info:]
}
# Whether a lit colour is the built-in table's (160, 250, 160): lighting
# scales the three components alike.
proc tableGreen {rgb} {
    lassign $rgb r g b
    expr {$g > 0.2 && abs($r / $g - 0.64) < 0.06 && abs($b / $g - 0.64) < 0.06}
}
afterRefined 300 {
    set plain [middleOf [shot plain] .glwindow]
    check untextured-first [expr {![tableGreen $plain]}] $plain
    set row [lsearch -glob [.side.textures get 0 end] {*(built-in colour table)}]
    update idletasks
    lassign [.side.textures bbox $row] x y w h
    exec xdotool mousemove --sync [expr {[winfo rootx .side.textures] + $x + 5}] \
        [expr {[winfo rooty .side.textures] + $y + $h / 2}] click --repeat 2 --delay 80 1
    set main [middleOf [shot main] .glwindow]
    check main-coloured [tableGreen $main] $main
    .glwindow createSubwindow
    update
    set sub [middleOf [shot sub] $toglPath(sub0)]
    check subwindow-coloured [tableGreen $sub] "$sub, main $main"
    check one-level [expr {[kv texturestore [lindex [.side.textures get $row] 0]] == 2048 * 4}] [kv texturestore 0]
    puts DONE
    exit 0
}
TCL
kv_run "source [list $KV_TMP/test.tcl]" -f "$data/scene.zeb"
expect_done 4
finish
