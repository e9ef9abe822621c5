#!/usr/bin/env bash
# Sessions whose pointer motions go to the window's edges and beyond (to
# the largest and smallest numbers a word can hold), stay put for several
# lines, or swing between two points many times, in files named in UTF-8:
# each plays to its end, runs its later lines, and leaves the real pointer
# where its last motion put it.  Played with "recorder play FILE" and with
# "recorder file FILE" then "recorder play".
. "$(dirname "$0")/lib.sh"
kv_use_conf
# session FILE VARIABLE LAST MOTION...: the motions, each followed by a
# pacing mark, then VARIABLE set and a last motion to LAST.
session() {
  local file=$1 variable=$2 last=$3
  shift 3
  {
    echo '#:0 [SESSION BEGUN]'
    for p in "$@"; do
      echo ".glwindow motion $p 0 0"
      echo '#:0.01'
    done
    echo "set ::$variable 1"
    echo ".glwindow motion $last 0 0"
    echo '#:0.2 [SESSION ENDED]'
  } >"$file"
}
swings=()
for _ in $(seq 25); do swings+=("10 10" "30 40"); done
session "$KV_TMP/edges é.tcl" edges "120 80" "0 0" "799 599" "-50 -50" "5000 5000" "2147483647 -2147483648" "-2147483648 2147483647"
session "$KV_TMP/stay 日本.tcl" stay "60 70" "60 70" "60 70" "60 70" "60 70"
session "$KV_TMP/swing ü.tcl" swing "30 40" "${swings[@]}"

kv_tcl_file dir="$KV_TMP" <<'TCL'
# Where the real pointer is, in the widget's pixels.
proc pointer {} {
    lassign [glOrigin] ox oy
    lassign [winfo pointerxy .] x y
    return [list [expr {$x - $ox}] [expr {$y - $oy}]]
}
afterRefined 300 {
    foreach {file variable at named} {{edges é.tcl} edges {120 80} 0 {stay 日本.tcl} stay {60 70} 1 {swing ü.tcl} swing {30 40} 1} {
        set path [file join $dir $file]
        if {$named} {
            .glwindow recorder file $path
            set code [catch {.glwindow recorder play} m]
        } else {
            set code [catch {.glwindow recorder play $path} m]
        }
        update
        check $variable-ends [expr {$code == 0 && $::recordingState == 0}] "$code <$m> $::recordingState"
        check $variable-later-lines [info exists ::$variable]
        check $variable-pointer [expr {[pointer] eq $at}] [pointer]
    }
    puts DONE
    exit 0
}
TCL
expect_done 9
expect_no_out "bgerror"
finish
