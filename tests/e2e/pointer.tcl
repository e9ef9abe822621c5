# Real pointer events for the program tests: xdotool moves the X server's
# pointer and clicks, so the events reach the viewer through Tk's event loop
# as a user's do.

# Clicks button 1 at (x, y) of window path (its top-left corner is 0, 0).
proc xclick {path x y} {
    update idletasks
    set rx [expr {[winfo rootx $path] + int($x)}]
    set ry [expr {[winfo rooty $path] + int($y)}]
    exec xdotool mousemove --sync $rx $ry click 1
}

# Clicks the middle of a widget (a button, say).
proc xclickWidget {path} {
    update idletasks
    xclick $path [expr {[winfo width $path] / 2}] [expr {[winfo height $path] / 2}]
}

# Clicks entry index of a listbox.
proc xclickListEntry {listbox index} {
    update idletasks
    lassign [$listbox bbox $index] x y w h
    xclick $listbox [expr {$x + 5}] [expr {$y + $h / 2}]
}

# Waits, serving events, until script answers true or ms pass; answers
# whether it did.
proc waitFor {script {ms 15000}} {
    set deadline [expr {[clock milliseconds] + $ms}]
    while {![uplevel #0 $script]} {
        if {[clock milliseconds] > $deadline} { return 0 }
        after 50 {set ::waitForTick 1}
        vwait ::waitForTick
    }
    return 1
}

# A screenshot of the screen into $::shots/name.png once the windows have
# drawn what the scene now holds; answers the file.
proc shot {name} {
    set ::shotDone 0
    afterRefined 300 [list set ::shotDone 1]
    vwait ::shotDone
    snap $::shots/$name.png
    return $::shots/$name.png
}
