# Tcl helpers of the program tests, sourced by the script piped to the viewer
# (kv_tcl in lib.sh sources it first).

# A background error is printed on standard output as "bgerror: <message>",
# where the shell side's checks see it, and kept in the list ::bgerrors for
# the script's own: the user interface's own handler writes to the error
# stream, and Tk's would wait on a dialog.
set ::bgerrors {}
proc bgerror {message} {
    puts "bgerror: $message"
    lappend ::bgerrors $message
}

# Serves events for ms milliseconds, then returns.  Each call waits on a
# variable of its own, so a pause inside a handler that runs during another
# pause ends neither of them early.
proc pause {ms} {
    set done ::kvPaused([incr ::kvPauses])
    after $ms [list set $done 1]
    vwait $done
    unset $done
}

# The value descriptor's components of the pose state named name, as
# "kv posable get" gives them.
proc pose {name descriptor} {
    return [kv posable get $name $descriptor]
}

# Reports one check as a line the shell side can count.
proc check {name ok {detail {}}} {
    if {$ok} {
        puts "CHECK ok $name"
    } else {
        puts "CHECK FAIL $name $detail"
    }
}

# Runs script after ms milliseconds of idle passes.
proc later {ms script} {
    after $ms $script
}

# The widget's top-left corner on the root window.
proc glOrigin {} {
    update idletasks
    return [list [winfo rootx .glwindow] [winfo rooty .glwindow]]
}

# A PNG of the whole display.
proc snap {file} {
    update
    exec sh -c "xwd -root -silent | convert xwd:- [list $file]"
}

# The mean of red, green and blue (0..1) of a region of the widget in a shot.
proc regionMean {file x y w h} {
    lassign [glOrigin] ox oy
    set geometry ${w}x${h}+[expr {$ox + $x}]+[expr {$oy + $y}]
    return [exec convert $file -crop $geometry +repage -format {%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]} info:]
}

# The mean {r g b} (0..1) of a square of 2 half + 1 pixels in a shot about
# where the main window shows the world point x y z.
proc colourAt {file x y z {half 2}} {
    lassign [.glwindow plotPoint world $x $y $z] sx sy
    set side [expr {2 * $half + 1}]
    return [regionMean $file [expr {int($sx) - $half}] [expr {int($sy) - $half}] $side $side]
}

# The mean {r g b} (0..1) of the middle of the main window (200 x 120
# pixels) in a new shot $::shots/name.png.
proc middleColour {name} {
    snap $::shots/$name.png
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    return [regionMean $::shots/$name.png [expr {$w / 2 - 100}] [expr {$h / 2 - 60}] 200 120]
}

# The fraction of pixels brighter than half in a region.
proc brightFraction {file x y w h} {
    lassign [glOrigin] ox oy
    set geometry ${w}x${h}+[expr {$ox + $x}]+[expr {$oy + $y}]
    return [exec convert $file -crop $geometry +repage -colorspace Gray -threshold 50% -format {%[fx:mean]} info:]
}

proc near {a b {eps 0.02}} {
    return [expr {abs($a - $b) <= $eps}]
}

# Runs script once the windows have finished refining: at least ms after now,
# when no window has held the high-resolution slot and no long work (a
# picture streamed as it is first drawn) has been under way for two polls
# in a row (a full redraw frees the slot a moment before refinement takes
# it, and a slow full redraw can end just as the wait does; the timer runs
# inside long work, where kv commands are refused), at most 90 s more, a bound only
# a failing test reaches.  A loaded machine draws slowly; a fixed wait would
# catch a half-drawn frame.
proc afterRefined {ms script {deadline {}} {quiet 0}} {
    if {$deadline eq {}} {
        set deadline [expr {[clock milliseconds] + $ms + 90000}]
        after $ms [list afterRefined 0 $script $deadline]
        return
    }
    if {[clock milliseconds] > $deadline} {
        puts stderr "afterRefined: still refining after 90 s; going on"
    }
    set quiet [expr {$::highResMutexHolder == 0 && [kv busy] eq {} ? $quiet + 1 : 0}]
    if {$quiet >= 2 || [clock milliseconds] > $deadline} {
        # One more pass so that the last step is on the screen.
        after 100 $script
        return
    }
    after 100 [list afterRefined 0 $script $deadline $quiet]
}

# Runs script once the condition (an expression) holds, or after 60 s,
# without blocking: the event loop goes on meanwhile.
proc whenTrue {condition script {deadline {}}} {
    if {$deadline eq {}} { set deadline [expr {[clock milliseconds] + 60000}] }
    if {[uplevel #0 [list expr $condition]] || [clock milliseconds] > $deadline} {
        after 0 $script
        return
    }
    after 20 [list whenTrue $condition $script $deadline]
}

# Waits, serving events, until condition (an expression at global level)
# holds, at most ms milliseconds (60 s: only where a test gives up, and a
# loaded machine takes many times an idle one's time); answers whether it holds.
proc until {condition {ms 60000}} {
    set deadline [expr {[clock milliseconds] + $ms}]
    while {![uplevel #0 [list expr $condition]]} {
        if {[clock milliseconds] > $deadline} { return 0 }
        pause 20
    }
    return 1
}

# Empties the scene, waits until its objects have left (they go on a frame
# tick) and clears the status line, so that what a later load says is its
# own.
proc clearAll {} {
    kv clearScene
    set deadline [expr {[clock milliseconds] + 60000}]
    while {[.side.objects size] > 0 && [clock milliseconds] < $deadline} {
        after 20 {set ::tick 1}
        vwait ::tick
    }
    .status configure -text {}
}

# pollSteps {CONDITION SCRIPT} ...: each script in turn, once its condition
# holds (polled from the event loop, so that a modal dialog's own wait does
# not hold the sequence up; at most 90 s each, after which the script runs
# all the same and its checks say what was missing).  The bounds here are
# only where a test gives up: a loaded machine takes many times an idle
# one's time, and a test must pass on both.
proc pollSteps {args} {
    if {![llength $args]} return
    pollStep [expr {[clock milliseconds] + 90000}] {*}$args
}
proc pollStep {deadline step args} {
    lassign $step condition script
    if {![uplevel #0 [list expr $condition]] && [clock milliseconds] < $deadline} {
        after 50 [list pollStep $deadline $step {*}$args]
        return
    }
    # The next step is due before this one runs: this one may open a dialog.
    if {[llength $args]} {after 50 [list pollSteps {*}$args]}
    uplevel #0 $script
}

# Whether the dialog name (a file dialog, a message box) is up and ready
# for keys: it exists, is mapped, and the keyboard's focus is inside it.
# Typed before the dialog has the focus, a name goes to the window behind
# it (seen on a loaded machine).
proc dialogUp {name} {
    expr {[winfo exists $name] && [winfo ismapped $name] && [string match $name* [focus]]}
}

# Types text into the dialog that has the keyboard (as dialogUp waits for)
# and presses Return.
proc typeInDialog {text} {
    exec xdotool type --delay 2 $text
    exec xdotool key Return
}
