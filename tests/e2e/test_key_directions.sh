#!/usr/bin/env bash
# Help > Keys and mouse says what the flying keys do, as measured: each key
# is held with real key events (xdotool) over a view that looks north-north-
# east (heading 30) and down (pitch 40), and the view's move is read back
# and compared with its line of sight (from the eye point to the view's
# position): Up flies forward along it, Down back, Left and Right sideways
# and level, the keypad's diagonals forward or back and sideways at once,
# Clear up the screen square to the line of sight and with Shift down it;
# Shift turns: Up and Down the pitch, Left and Right the heading.  The help
# window, opened with F1, says each of these.
. "$(dirname "$0")/lib.sh"
kv_use_conf

kv_tcl <<'TCL'
set pi [expr {acos(-1)}]
# key (xdotool names, + joined), what it does, and the words the help says it with.
set keys {
    Up            forward       {Up forward along its line of sight}
    Down          back          {Down back along it}
    Left          left          {Left and Right sideways, level}
    Right         right         {Left and Right sideways, level}
    KP_Up         forward       {the keypad's arrows too}
    Home          forward-left  {Home forward and left}
    Prior         forward-right {Page Up forward and right}
    End           back-left     {End back and left}
    Next          back-right    {Page Down back and right}
    Clear         screen-up     {fly the view up the screen, square to its line of sight}
    KP_Begin      screen-up     {Clear (keypad 5, held)}
    Shift_L+Clear screen-down   {with Shift down the screen}
    Shift_L+Up    pitch-up      {Up tilts it down more steeply (the pitch grows)}
    Shift_L+Down  pitch-down    {Down back towards the level}
    Shift_L+Left  turn-left     {Left turns it to the left}
    Shift_L+Right turn-right    {Right to the right}
}
proc unit {v} {
    set n [expr {sqrt([lindex $v 0] ** 2 + [lindex $v 1] ** 2 + [lindex $v 2] ** 2)}]
    if {$n == 0} { return {0 0 0} }
    return [lmap c $v {expr {$c / $n}}]
}
proc dot {a b} { expr {[lindex $a 0] * [lindex $b 0] + [lindex $a 1] * [lindex $b 1] + [lindex $a 2] * [lindex $b 2]} }
proc plus {a b} { unit [lmap x $a y $b {expr {$x + $y}}] }
proc minus {a} { lmap x $a {expr {-$x}} }
proc hold {key} {
    focus -force .glwindow
    update
    lassign [glOrigin] ox oy
    set down {}
    set up {}
    foreach k [split $key +] { lappend down keydown $k; set up [linsert $up 0 keyup $k] }
    # In the background: the view flies on its idle ticks while the key is down.
    # Answers the process, so that the move is measured once the key is up.
    return [exec xdotool mousemove [expr {$ox + 60}] [expr {$oy + 60}] {*}$down sleep 0.4 {*}$up &]
}
# Runs script once the process has ended and the view has had its last
# ticks: on a loaded machine xdotool may start late, and a move measured
# before the key is up would be taken for the next key's.
proc whenEnded {pid script} {
    # An ended child stays a zombie until Tcl reaps it.
    set state Z
    catch {set f [open /proc/$pid/stat]; set state [lindex [split [read $f] { }] 2]; close $f}
    if {$state ne "Z"} {
        after 100 [list whenEnded $pid $script]
        return
    }
    after 500 $script
}
proc next {} {
    if {![llength $::keys]} {
        # The help as the user opens it: F1 over the main window.
        lassign [glOrigin] ox oy
        exec xdotool mousemove [expr {$ox + 60}] [expr {$oy + 60}] key F1 &
        whenTrue {[winfo exists .keys.text] && [winfo ismapped .keys]} readHelp
        return
    }
    set ::keys [lassign $::keys key what words]
    kv posable set Window.main xyzphs 0 0 0 40 30 1
    after 300 [list press $key $what $words]
}
proc press {key what words {again 0}} {
    set before [kv posable get Window.main xyzphs]
    # The line of sight, from the eye to the view's position.
    set sight [unit [minus [.glwindow getEyepoint]]]
    if {!$again} { lappend ::said [list $key $words] }
    whenEnded [hold $key] [list measure $key $what $before $sight $words $again]
}
proc measure {key what before sight words again} {
    set after [kv posable get Window.main xyzphs]
    set d [unit [lmap a [lrange $after 0 2] b [lrange $before 0 2] {expr {$a - $b}}]]
    lassign [lmap a [lrange $after 3 4] b [lrange $before 3 4] {expr {$a - $b}}] dPitch dHeading
    set h [expr {30 * $::pi / 180}]
    set right [list [expr {cos($h)}] [expr {-sin($h)}] 0]
    # Square to the line of sight, in its upright plane, upwards.
    set up [unit [list [lindex $sight 0] [lindex $sight 1] \
        [expr {([lindex $sight 0] ** 2 + [lindex $sight 1] ** 2) / -[lindex $sight 2]}]]]
    set moved [expr {$dPitch == 0 && $dHeading == 0}]
    switch $what {
        forward       { set ok [expr {$moved && [dot $d $sight] > 0.999}] }
        back          { set ok [expr {$moved && [dot $d $sight] < -0.999}] }
        right         { set ok [expr {$moved && [dot $d $right] > 0.999}] }
        left          { set ok [expr {$moved && [dot $d $right] < -0.999}] }
        forward-left  { set ok [expr {$moved && [dot $d [plus $sight [minus $right]]] > 0.999}] }
        forward-right { set ok [expr {$moved && [dot $d [plus $sight $right]] > 0.999}] }
        back-left     { set ok [expr {$moved && [dot $d [plus [minus $sight] [minus $right]]] > 0.999}] }
        back-right    { set ok [expr {$moved && [dot $d [plus [minus $sight] $right]] > 0.999}] }
        screen-up     { set ok [expr {$moved && [dot $d $up] > 0.999}] }
        screen-down   { set ok [expr {$moved && [dot $d $up] < -0.999}] }
        pitch-up      { set ok [expr {$dPitch > 1 && $dHeading == 0}] }
        pitch-down    { set ok [expr {$dPitch < -1 && $dHeading == 0}] }
        turn-left     { set ok [expr {$dHeading < -1 && $dPitch == 0}] }
        turn-right    { set ok [expr {$dHeading > 1 && $dPitch == 0}] }
    }
    puts "$key: moved $d, pitch $dPitch, heading $dHeading"
    # A key xdotool must first map to a spare key code (Clear) can reach a
    # loaded viewer without the modifiers held with it: a wrong move is
    # tried once more from the same view before it counts.
    if {!$ok && !$again} {
        puts "$key: once more"
        kv posable set Window.main xyzphs 0 0 0 40 30 1
        after 300 [list press $key $what $words 1]
        return
    }
    check $key-$what $ok "$d / $dPitch $dHeading"
    next
}
proc readHelp {} {
    set text [.keys.text get 1.0 end]
    foreach said $::said {
        lassign $said key words
        check help-$key [expr {[string first $words $text] >= 0}] $words
    }
    check help-no-depth-axis [expr {[string first "depth axis" $text] < 0}]
    puts DONE
    exit 0
}
afterRefined 500 next
TCL
expect_done 33
expect_no_out "bgerror"
finish
