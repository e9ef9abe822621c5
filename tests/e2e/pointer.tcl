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
proc waitFor {script {ms 60000}} {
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

# The menu windows on screen now (a menubar's menus are clones of their
# own on X11, whose paths the script never made).
proc postedMenus {{w .}} {
    set found {}
    foreach c [winfo children $w] {
        if {[winfo class $c] eq "Menu" && [winfo ismapped $c]} {lappend found $c}
        lappend found {*}[postedMenus $c]
    }
    return $found
}
# Clicks the menubar's cascade label, then, once its menu is on screen, its
# entry label, as a user does; answers whether the entry was there.
proc xmenu {label entry} {
    update idletasks
    set bar ""
    foreach m [postedMenus] {
        if {[catch {$m index $label} i] == 0 && $i ne "none" && [$m type $i] eq "cascade"} {set bar $m; break}
    }
    if {$bar eq ""} {return 0}
    set ::xmenuBar $bar
    set ::xmenuEntry $entry
    set i [$bar index $label]
    exec xdotool mousemove --sync [expr {[winfo rootx $bar] + [$bar xposition $i] + 8}] \
        [expr {[winfo rooty $bar] + [$bar yposition $i] + 5}] click 1
    waitFor {
        foreach m [postedMenus] {
            if {$m ne $::xmenuBar && [catch {$m index $::xmenuEntry} i] == 0 && $i ne "none"} {set ::xmenuFound $m}
        }
        info exists ::xmenuFound
    } 30000
    if {![info exists ::xmenuFound]} {return 0}
    set menu $::xmenuFound
    unset ::xmenuFound
    set i [$menu index $entry]
    exec xdotool mousemove --sync [expr {[winfo rootx $menu] + 20}] \
        [expr {[winfo rooty $menu] + [$menu yposition $i] + 5}] click 1
    return 1
}
