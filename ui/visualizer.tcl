# Korvel3D user interface: the main OpenGL widget, menus, the object list and
# information panel, and the procedures the program calls back.
#
# What the program needs of this script:
#   - the main widget .glwindow, made first; the array toglPath, mapping
#     each widget's identifier to its path; idleProc calling
#     ".glwindow idleCallBack" over and over; key, button and motion events
#     of every OpenGL widget forwarded as its keyboard, mouse and motion
#     sub-commands; an open channel in outfile before "kv buildscene".
#
# The procedures the program calls, with the words it passes:
#   bgerror message                      an error in any call below
#   idleProc                             restarted after a scene file's scripts
#   redisplay                            a widget option was switched
#   addOption label kind command variable ?values? ?menu?
#                                        a program option for the Options menu
#   addTool ?name key?                   a tool (bare: a separator)
#   createObjectMenu class spec          an object type's pop-up menu, spec
#                                        being {label} word pairs
#   postObjectMenu ident class name x y extra
#                                        an object clicked with button 3
#   postSubToglMenu ident x y ?entry-state ...?
#                                        empty space clicked with button 3;
#                                        each entry state an entryconfigure
#   subtogl path ?-overview? -parent ident togl-options...
#                                        must create the sub-window's widget
#   subwindowRestore ident, subwindowMinimize ident, subwindowDestroy ident
#   setWorkspaceLocation ident "x, y, z"
#   setWorkspaceHeading ident heading, setWorkspacePitch ident pitch
#   addobj entry, addtexture entry       entry: the list {id - name}
#   removeobj id                         an object went away
#   removetexture id                     a texture went away
#   clearObjectInfo, appendObjectInfo text
#                                        the object-information panel
#   cluteditor path                      must create path.gl, the colour-table
#                                        editor's widget, and the labels
#                                        path.elementheight, path.clutmaxcurrent
#                                        and path.clutmincurrent
#   beginRecord, endRecord, beginPlayback, endPlayback
#   userEvent name ?word ...?            only when defined; see userEvent below
#   progressNotice text                  only when defined: progress of a
#                                        long load (a large conversion)
#   statusMessage text                   only when defined: a line for the
#                                        status line (a tool's refusal, the
#                                        'm' key's measure)
#   loadFailed file reasons              only when defined: a load failed;
#                                        reasons lists one text per file
#                                        that failed, each naming its file
#   saveFailed file reasons              only when defined: the same for a
#                                        save
#   refused reasons                      only when defined: the same for
#                                        other work (a picture read on a
#                                        click)
#   warned lines                         only when defined: work done with
#                                        warnings, one "file: text" each
#   noteMessage kind line                only when defined: every refusal
#                                        and warning (kind "refusal" or
#                                        "warning"), for Help > Messages

package require Tk

# A background error is reported on the error stream: a dialog would wait for
# an answer that a headless or scripted run never gives.
proc bgerror {message} {
    global errorInfo
    puts stderr "Error: $message"
    if {[info exists errorInfo] && $errorInfo ne ""} {
        puts stderr $errorInfo
    }
}

wm title . "Korvel3D"

# ---- menus ----
menu .menubar
. configure -menu .menubar
foreach {m label} {file File objects Objects options Options tools Tools help Help} {
    menu .menubar.$m -tearoff 0
    .menubar add cascade -label $label -menu .menubar.$m
    set menuLabel(.menubar.$m) $label
}

# Runs a menu's command: a refusal (an error) is said in the status line
# with the entry's label, and on the terminal as before.
proc menuDo {label script} {
    if {[catch {uplevel #0 $script} message]} {
        puts stderr "$label: $message"
        statusMessage "$label: $message"
    }
}

# ---- keys and mouse ----
# Every key and mouse binding with what it does, one row each:
#   group keys description ?tag {sequence script ...}?
# The script's bindings are made from the rows that name a tag: "togl"
# (every OpenGL widget), "view" (every 3-D window: the main one and the
# sub-windows), "main" (the main 3-D window alone) or "." (the main window,
# wherever the focus is in it).  Rows
# without a tag are the program's own keys and buttons, which reach it
# through the forwarding row.  Help > Keys and mouse lists the table.
set keyTable {}
proc keyRow {group keys description {tag {}} {bindings {}}} {
    lappend ::keyTable [list $group $keys $description $tag $bindings]
    if {$tag eq "."} {
        foreach {sequence script} $bindings {bind . $sequence $script}
    }
}
# Makes the rows' bindings of the given tags on the widget w.
proc bindRows {w tags} {
    foreach row $::keyTable {
        lassign $row group keys description tag bindings
        if {[lsearch -exact $tags $tag] < 0} continue
        foreach {sequence script} $bindings {bind $w $sequence $script}
    }
}
# A menu entry with its shortcut, both listed in the table.
proc menuEntry {menu label accelerator sequence command} {
    $menu add command -label $label -accelerator $accelerator -command [list menuDo $label $command]
    keyRow Menus $accelerator "$::menuLabel($menu) > [string map {... {}} $label]" . \
        [list $sequence [list menuDo $label $command]]
}

keyRow "Mouse in a view" {Button 1 click} {select the object under the pointer and show its information}
keyRow "Mouse in a view" {Button 1 drag} {on the direction indicator: turn the heading (its handle) or tilt the pitch (its ring); on a scale bar: scale the view or the height exaggeration; on the light's handle: turn the light; on a sub-window's cross: move that view}
keyRow "Mouse in a view" {Double click} {on a minimized sub-window's flag: restore the sub-window}
keyRow "Mouse in a view" {Button 2 drag} {zoom while gliding towards the pressed point: drag up to zoom in, down to zoom out (Options > Zooming Interface)}
keyRow "Mouse in a view" {Button 3} {the menu of the selected object, or on empty space the window's menu (overview, new sub-window)}
keyRow "Mouse in a view" {Wheel up} {zoom in one step (8 %) towards the view centre} view \
    {<Button-4> {%W wheel 1} <ButtonRelease-4> break}
keyRow "Mouse in a view" {Wheel down} {zoom out one step towards the view centre (undoes a step in)} view \
    {<Button-5> {%W wheel -1} <ButtonRelease-5> break}
keyRow "Mouse in a view" {Wheel (other systems)} {zoom in or out a step per wheel notch} view \
    {<MouseWheel> {%W wheel [expr {%D > 0 ? max(1, %D / 120) : min(-1, %D / 120)}]}}
keyRow "Mouse in a view" {Keys, buttons, motion} {passed on to the view, which answers the keys and buttons listed here; the pointer entering a view gives it the keyboard} togl {
    <KeyPress> {%W keyboard %x %y %s %A 0 %N}
    <KeyRelease> {%W keyboard %x %y %s %A 1 %N}
    <ButtonPress> {%W mouse %x %y %s %b 0}
    <ButtonRelease> {%W mouse %x %y %s %b 1}
    <Motion> {%W motion %x %y %s 0}
    <Enter> {%W motion %x %y %s 1; focus %W}
    <Leave> {%W motion %x %y %s -1}
}
keyRow "Keys in a view" {Keys at start} {the main view has the keyboard as soon as it is shown, also with the pointer over it already} main {
    <Map> {after idle {if {[winfo exists %W]} {focus -force %W}}}
}
keyRow "Keys in a view" {Arrow keys (held)} {fly the view: Up forward along its line of sight (down into the scene when it looks down), Down back along it, Left and Right sideways, level; the keypad's arrows too, with Num Lock off}
keyRow "Keys in a view" {Home, Page Up, End, Page Down (held)} {fly the view forward and sideways at once: Home forward and left, Page Up forward and right, End back and left, Page Down back and right}
keyRow "Keys in a view" {Clear (keypad 5, held)} {fly the view up the screen, square to its line of sight (straight up when it looks level); with Shift down the screen}
keyRow "Keys in a view" {Shift + arrow keys} {turn the view: Up tilts it down more steeply (the pitch grows), Down back towards the level, Left turns it to the left, Right to the right}
keyRow "Keys in a view" {Control + these keys} {20 times as fast}
keyRow "Keys in a view" "\{ and \} (held)" {lower and raise the perspective scale, while the key is down}
keyRow "Keys in a view" h {home: the view returns to where it started}
keyRow "Keys in a view" w {show or hide the on-screen widgets}
keyRow "Keys in a view" s {stereo on or off; the status line says which, or why the display cannot}
keyRow "Keys in a view" f {fuse overlapping terrain grids}
keyRow "Keys in a view" F {frame: the whole scene on screen, seen from the south and above}
keyRow "Keys in a view" m {show the size of a screen pixel at the scene point under the pointer, in metres, in the status line}
keyRow "Keys in a view" {Up, Down while an animator runs} {the animator 1.25 times faster or slower}
keyRow Tools r {Ruler: the next button-1 press on the scene plants a ruler post}
keyRow Tools z {Zoom Window: the next button-1 click opens a sub-window zoomed in on the point}
keyRow Tools * {Record the session to test.tcl; * again stops}
keyRow Tools Space {pause or resume the recording}
keyRow Tools > {Play the session demo.tcl back}
keyRow Tools Escape {leave the ruler or zoom-window tool unused}
keyRow "Colour-table editor" q {hide the editor}

menuEntry .menubar.file "Load..." Ctrl+O <Control-o> loadFileDialog
menuEntry .menubar.file "Save Scene..." Ctrl+S <Control-s> saveSceneDialog
menuEntry .menubar.file "Save Image..." Ctrl+I <Control-i> saveImageDialog
.menubar.file add command -label "Clear Scene" -command {menuDo "Clear Scene" clearScene}
.menubar.file add separator
menuEntry .menubar.file "Exit" Ctrl+Q <Control-q> exit
# Side-by-side stereo needs no quad buffer: each eye takes half the view.
# The s key turns stereo on and off.
.menubar.options add checkbutton -label "Side-by-side Stereo" -variable ssstereoflag -onvalue 1 -offvalue -1 \
    -command {menuDo "Side-by-side Stereo" sideBySideTicked}
# The tick alone shows side-by-side stereo: it turns stereo on, and
# unticking it turns off the stereo it turned on.
set stereoByTick 0
proc sideBySideTicked {} {
    if {$::ssstereoflag == 1} {
        if {$::stereoflag != 1} {
            set ::stereoflag 1
            set ::stereoByTick 1
        }
        showStatus "Stereo on: side by side"
    } elseif {$::stereoByTick} {
        set ::stereoflag -1
        set ::stereoByTick 0
        showStatus "Stereo off"
    }
    redisplay
}
.menubar.tools add command -label "Colour Table Editor..." -command {menuDo "Colour Table Editor" showClutEditor}
.menubar.tools add separator
menuEntry .menubar.help "Keys and mouse..." F1 <F1> showKeysOverview
.menubar.help add command -label "Messages..." -command {menuDo "Messages" showMessages}
# View > Frame (key F, which the view answers itself): the whole scene on
# screen, seen from the south.
menu .menubar.view -tearoff 0
set ::menuLabel(.menubar.view) View
.menubar insert Objects cascade -label View -menu .menubar.view
.menubar.view add command -label "Frame" -accelerator F -command {menuDo "Frame" {.glwindow frame}}
.menubar.help add command -label "About" -command {
    tk_messageBox -title "About Korvel3D" -message "Korvel3D $KorvelVersion\n$KorvelDescriptor"
}

# The keys-and-mouse overview: the table, group by group.
proc showKeysOverview {} {
    set w .keys
    if {![winfo exists $w]} {
        toplevel $w
        wm title $w "Korvel3D keys and mouse"
        text $w.text -width 100 -height 40 -wrap word -tabs {9c left} -yscrollcommand [list $w.scroll set]
        scrollbar $w.scroll -command [list $w.text yview]
        button $w.close -text Close -command [list wm withdraw $w]
        pack $w.close -side bottom
        pack $w.scroll -side right -fill y
        pack $w.text -side left -fill both -expand 1
        $w.text tag configure heading -font TkHeadingFont -spacing1 8
        $w.text tag configure row -lmargin2 9c
        wm protocol $w WM_DELETE_WINDOW [list wm withdraw $w]
    }
    $w.text configure -state normal
    $w.text delete 1.0 end
    set shown {}
    foreach row $::keyTable {
        set group [lindex $row 0]
        if {[lsearch -exact $shown $group] >= 0} continue
        lappend shown $group
        $w.text insert end "$group\n" heading
        foreach r $::keyTable {
            lassign $r g keys description
            if {$g eq $group} {$w.text insert end "$keys\t$description\n" row}
        }
    }
    $w.text configure -state disabled
    wm deiconify $w
    raise $w
}

# ---- layout: the 3-D view, and a side panel with the objects ----
# The main window fits a 1024 x 768 screen: the view's 800 x 618 and a
# narrow side panel, the status line and the position readout below.
panedwindow .pw -orient horizontal
frame .side
label .side.ol -text "Objects" -anchor w
listbox .side.objects -height 12 -width 20 -exportselection 0
label .side.tl -text "Textures" -anchor w
listbox .side.textures -height 5 -width 20 -exportselection 0
# A double click makes the texture the scene's (through the colour-table
# editor's widget, which answers the texture sub-commands).
bind .side.textures <Double-1> {
    set id [selectedTexture]
    if {$id ne ""} {catch {.cluted.gl defaulttexture $id}}
}
label .side.il -text "Object information" -anchor w
text .side.info -height 10 -width 20 -wrap word -state disabled
# Two rows of buttons, so that the panel stays narrow.
frame .side.buttons
button .side.buttons.explain -text Explain -command {withSelectedObject explainobject}
button .side.buttons.hide -text Hide -command {withSelectedObject hideobject}
button .side.buttons.show -text Show -command {withSelectedObject showobject}
button .side.buttons.delete -text Delete -command {withSelectedObject deleteobject}
grid .side.buttons.explain .side.buttons.hide -sticky ew
grid .side.buttons.show .side.buttons.delete -sticky ew
grid columnconfigure .side.buttons all -weight 1 -uniform buttons
# In a small window the two lists and the information give up their
# height first: the labels and the buttons keep theirs.
set row 0
foreach {w weight} {.side.ol 0 .side.objects 3 .side.buttons 0 .side.tl 0 .side.textures 1 .side.il 0 .side.info 3} {
    grid $w -row $row -column 0 -sticky nsew
    grid rowconfigure .side $row -weight $weight
    incr row
}
grid columnconfigure .side 0 -weight 1

# The status line: messages (loads that failed, refusals, measures,
# progress) on a line of their own, wrapped at the window's width so that a
# long one shows whole; the view's position on the line below.
frame .bar
label .status -anchor w -justify left -relief sunken -text "" -width 1
label .viewstatus -anchor e -relief sunken -text "" -width 1
pack .viewstatus -in .bar -side bottom -fill x
pack .status -in .bar -side bottom -fill x
bind .bar <Configure> {.status configure -wraplength [expr {max(100, %w - 8)}]}
pack .bar -side bottom -fill x
pack .pw -fill both -expand 1

# ---- the idle procedure ----
# One loop only, however often idleProc is called (a scene file's scripts
# call it again): each call cancels the pass that was pending and arms the
# next.  Two loops would keep a timer always due, and Tk would then read no
# pointer motion until the buttons are let go.
set idleProcPending ""
set idleProcRunning 0
set idleProcInUpdate 0
set idleProcDeferred 0
proc idleProc {} {
    global idleProcPending idleProcRunning idleProcInUpdate idleProcDeferred
    after cancel $idleProcPending
    set idleProcPending ""
    # Called from inside a pass (an update in a scene's script): the running
    # pass arms the next one when it returns.
    if {$idleProcRunning || ![winfo exists .glwindow]} return
    set idleProcRunning 1
    catch {.glwindow idleCallBack} message options
    set idleProcRunning 0
    if {$idleProcInUpdate > 0} {
        set idleProcDeferred 1
    } else {
        set idleProcPending [after 1 idleProc]
    }
    return -options $options $message
}

# update handles events until none is due.  A pass that takes longer than
# the loop's interval (a view redrawn on every tick) would always leave the
# next one due, and update would never return: inside an update the loop
# runs one pass at most, and goes on when the update returns.
rename update tkUpdate
proc update {args} {
    global idleProcInUpdate idleProcDeferred idleProcPending
    incr idleProcInUpdate
    catch {tkUpdate {*}$args} message options
    incr idleProcInUpdate -1
    if {$idleProcInUpdate == 0 && $idleProcDeferred} {
        set idleProcDeferred 0
        after cancel $idleProcPending
        set idleProcPending [after 1 idleProc]
    }
    return -options $options $message
}

# ---- procedures the program calls ----
proc redisplay {} {
    catch {.glwindow postredisplay}
}

# addOption label kind command variable ?values? ?menu?
proc addOption {label kind command variable args} {
    set label [string trim $label]
    set parent .menubar.options
    set values [lindex $args 0]
    set menuName [lindex $args end]
    if {[llength $args] >= 2 && [winfo exists .menubar.options.$menuName]} {
        set parent .menubar.options.$menuName
    }
    switch -- $kind {
        cascade {
            set m .menubar.options.$variable
            if {![winfo exists $m]} {
                menu $m -tearoff 0
                .menubar.options add cascade -label $label -menu $m
            }
            # A cascade may carry its own entries: {label} value pairs.
            foreach {entry value} $command {
                $m add radiobutton -label [string trim $entry] -variable $variable -value $value
            }
        }
        checkbutton {
            set on 1
            set off 0
            if {[llength $values] == 2} {lassign $values on off}
            if {[llength $args] >= 3} {lassign $args on off}
            $parent add checkbutton -label $label -variable $variable \
                -onvalue $on -offvalue $off -command [list menuDo $label $command]
        }
        radiobutton {
            $parent add radiobutton -label $label -variable $variable -value $values -command [list menuDo $label $command]
        }
        default {
            $parent add command -label $label -command [list menuDo $label $command]
        }
    }
}

# addTool ?name key?: a bare call adds a separator.
proc addTool {args} {
    if {[llength $args] == 0} {
        .menubar.tools add separator
        return
    }
    lassign $args name key
    .menubar.tools add command -label $name -accelerator $key \
        -command [list menuDo $name [list .glwindow keyboard 0 0 0 $key 0 0]]
    # A tool the table does not describe yet is listed by its name.
    foreach row $::keyTable {
        if {[lindex $row 0] eq "Tools" && [lindex $row 1] eq $key} return
    }
    keyRow Tools $key $name
}

# createObjectMenu class {{label} command ...}: one cascade of the Objects
# menu per object type, and the pop-up menu its objects post.
proc createObjectMenu {class spec} {
    set m .menubar.objects.m$class
    if {[winfo exists $m]} {destroy $m}
    menu $m -tearoff 0
    $m add command -label "New $class" -command [list menuDo "New $class" [list newObjectDialog $class]]
    .menubar.objects add cascade -label $class -menu $m
    set p .popup$class
    if {[winfo exists $p]} {destroy $p}
    menu $p -tearoff 0
    foreach {label command} $spec {
        $p add command -label $label -command [list menuDo $label [list kv tellSelectedObject $command]]
    }
    # Frames the posting window's view on the object.
    $p add command -label Frame -command {$::objectMenuWindow frame selected}
    set ::objectMenus($class) $p
}

proc postObjectMenu {ident class name x y extra} {
    if {![info exists ::objectMenus($class)]} return
    set w $::toglPath($ident)
    set ::objectMenuWindow $w
    tk_popup $::objectMenus($class) [expr {[winfo rootx $w] + $x}] [expr {[winfo rooty $w] + $y}]
}

# postSubToglMenu ident x y ?{entryconfigure {label} -state s} ...?: the
# window's pop-up menu; each state word configures the entry it names.
proc postSubToglMenu {ident x y args} {
    set w $::toglPath($ident)
    set m .subtoglmenu$ident
    if {![winfo exists $m]} {
        menu $m -tearoff 0
        $m add command -label "Restore Subwindows" -command [list menuDo "Restore Subwindows" [list $w restoreSubwindows]]
        $m add command -label "Overview" -command [list menuDo "Overview" [list $w overview]]
        $m add command -label "New Subwindow" -command [list menuDo "New Subwindow" [list $w createSubwindow]]
        if {$ident ne "main"} {
            $m add separator
            $m add command -label "Lock Lighting" -command [list menuDo "Lock Lighting" [list $w lighting lock]]
            $m add command -label "Unlock Lighting" -command [list menuDo "Unlock Lighting" [list $w lighting unlock]]
            $m add command -label "Minimize" -command [list menuDo "Minimize" [list $w minimize]]
        }
    }
    foreach states $args {
        lassign $states verb label option value
        if {$verb eq "entryconfigure"} {
            catch {$m entryconfigure $label $option [expr {$value eq "active" ? "normal" : $value}]}
        }
    }
    tk_popup $m [expr {[winfo rootx $w] + $x}] [expr {[winfo rooty $w] + $y}]
}

# subtogl path ?-overview 1? -parent ident ?togl options?: a sub-window's
# widget in a top-level of its own (or inside its parent's window when the
# path says so), sharing the parent's textures (Togl finds the widget to
# share with by its identifier, not its path).
proc subtogl {path args} {
    set options {}
    set parent main
    set overview 0
    foreach {option value} $args {
        switch -- $option {
            -parent {set parent $value}
            -overview {set overview $value}
            default {lappend options $option $value}
        }
    }
    set name [string range $path [expr {[string last . $path] + 1}] end]
    set container [string range $path 0 [expr {[string last . $path] - 1}]]
    if {$container eq ""} {
        set top .top_$name
        toplevel $top
        wm title $top [expr {$overview ? "Korvel3D overview" : "Korvel3D view $name"}]
        set path $top.$name
    }
    togl $path {*}$options -rgba true -ident $name -sharelist $parent
    pack $path -fill both -expand 1
    set ::toglPath($name) $path
    bindTogl $path view
    bind $path <Configure> [list $path positionUpdated %x %y %w %h]
    incr ::subWindowCount
    return $path
}
proc subwindowRestore {ident} {
    if {[info exists ::toglPath($ident)]} {wm deiconify [winfo toplevel $::toglPath($ident)]}
}
proc subwindowMinimize {ident} {
    if {[info exists ::toglPath($ident)]} {wm iconify [winfo toplevel $::toglPath($ident)]}
}
proc subwindowDestroy {ident} {
    if {[info exists ::toglPath($ident)]} {
        set path $::toglPath($ident)
        unset ::toglPath($ident)
        # The user may have closed its top-level already.
        if {![winfo exists $path]} return
        set top [winfo toplevel $path]
        destroy $path
        if {$top ne "."} {destroy $top}
    }
}

proc setWorkspaceLocation {ident location} {
    set ::workspace($ident,location) $location
    updateStatus $ident
}
proc setWorkspaceHeading {ident heading} {
    set ::workspace($ident,heading) $heading
    updateStatus $ident
}
proc setWorkspacePitch {ident pitch} {
    set ::workspace($ident,pitch) $pitch
    updateStatus $ident
}
proc updateStatus {ident} {
    if {$ident ne "main"} return
    set text ""
    foreach {key label} {location {View at} heading Heading pitch Pitch} {
        if {[info exists ::workspace($ident,$key)]} {
            append text "$label: $::workspace($ident,$key)   "
        }
    }
    .viewstatus configure -text [string trimright $text]
}

# addobj {id - name} / removeobj id / addtexture {id - name}.  The program
# sends "id - name" as one word, and a name may hold blanks, braces or quotes:
# the text is shown as it is, and the id and name are kept beside each row as
# a proper list, so that no button has to take the text apart as a list.
set objectRows {}
proc entryFields {entry} {
    if {![regexp {^(\S+) - (.*)$} $entry -> id name]} {
        set id $entry
        set name {}
    }
    return [list $id $name]
}
proc addobj {entry} {
    lappend ::objectRows [entryFields $entry]
    .side.objects insert end $entry
}
proc removeobj {id} {
    set i 0
    foreach row $::objectRows {
        if {[lindex $row 0] eq $id} {
            .side.objects delete $i
            set ::objectRows [lreplace $::objectRows $i $i]
            return
        }
        incr i
    }
}
# The {id name} list of row i of the object list, or an empty list.
proc objectRow {i} {
    return [lindex $::objectRows $i]
}
proc addtexture {entry} {
    .side.textures insert end $entry
}
# removetexture id: the row of a texture the program no longer has.
proc removetexture {id} {
    set i 0
    foreach entry [.side.textures get 0 end] {
        if {[lindex [entryFields $entry] 0] eq $id} {
            .side.textures delete $i
            return
        }
        incr i
    }
}
# retitletexture {id - name}: the row of texture id shows the new text (its
# file changed: Save Scene kept an edited colour table beside the scene).
proc retitletexture {entry} {
    set id [lindex [entryFields $entry] 0]
    set i 0
    foreach row [.side.textures get 0 end] {
        if {[lindex [entryFields $row] 0] eq $id} {
            set selected [expr {[lsearch -exact [.side.textures curselection] $i] >= 0}]
            .side.textures delete $i
            .side.textures insert $i $entry
            if {$selected} {.side.textures selection set $i}
            return
        }
        incr i
    }
}
proc clearObjectInfo {} {
    .side.info configure -state normal
    .side.info delete 1.0 end
    .side.info configure -state disabled
}
proc appendObjectInfo {text} {
    .side.info configure -state normal
    .side.info insert end $text
    .side.info configure -state disabled
}

# cluteditor path: the colour-table editor's window, made once at start-up
# and kept withdrawn until the Tools menu shows it.  path.gl is the editor's
# widget; the labels show the selected entry's height and the table's range;
# path.view is the canvas that "displaytexture ... view" draws the table in.
proc cluteditor {path} {
    if {[winfo exists $path]} return
    toplevel $path
    wm title $path "Colour table editor"
    # Closing the window hides it: the editor lives on for the next opening.
    wm protocol $path WM_DELETE_WINDOW [list wm withdraw $path]
    frame $path.labels
    label $path.elementheight -text "Height:" -anchor w
    label $path.clutmaxcurrent -text "Max:" -anchor w
    label $path.clutmincurrent -text "Min:" -anchor w
    pack $path.elementheight $path.clutmaxcurrent $path.clutmincurrent -in $path.labels -side left -padx 6
    pack $path.labels -side top -fill x
    frame $path.view
    label $path.view.max -text "" -width 10
    canvas $path.view.clut -width 50 -height 500 -highlightthickness 0 -background black
    label $path.view.min -text "" -width 10
    pack $path.view.max $path.view.clut $path.view.min -side top
    pack $path.view -side right -fill y
    togl $path.gl -width 400 -height 300 -rgba true -double true -ident cluted -sharelist main
    set ::toglPath(cluted) $path.gl
    pack $path.gl -side top -fill both -expand 1
    clutEditorControls $path
    bindTogl $path.gl
    wm withdraw $path
}

# The editor's rows of buttons and entries; each forwards a sub-command of
# the editor's widget with the words typed.
proc clutEditorControls {path} {
    set gl $path.gl
    set f $path.element
    frame $f
    label $f.l -text "Entry value"
    entry $f.value -width 10 -textvariable ::clutEditor(value)
    button $f.add -text Add -command [list clutEditorDo $gl addclutelement value]
    button $f.set -text Set -command [list clutEditorDo $gl setclutelement value]
    button $f.delete -text Delete -command [list $gl deleteclutelement]
    button $f.clear -text Clear -command [list $gl clearclut]
    pack $f.l $f.value $f.add $f.set $f.delete $f.clear -side left
    pack $f -side top -fill x
    set f $path.extents
    frame $f
    label $f.l -text "Extents max/min"
    entry $f.max -width 8 -textvariable ::clutEditor(max)
    entry $f.min -width 8 -textvariable ::clutEditor(min)
    button $f.apply -text Apply -command [list clutEditorDo $gl modifyclutextents max min]
    label $f.r -text "Ramp end/start/step"
    entry $f.end -width 6 -textvariable ::clutEditor(end)
    entry $f.start -width 6 -textvariable ::clutEditor(start)
    entry $f.step -width 6 -textvariable ::clutEditor(step)
    button $f.ramp -text Ramp -command [list clutEditorDo $gl createclutrange end start step]
    pack $f.l $f.max $f.min $f.apply $f.r $f.end $f.start $f.step $f.ramp -side left
    pack $f -side top -fill x
    set f $path.textures
    frame $f
    button $f.load -text "Load..." -command [list clutEditorLoad $gl]
    button $f.save -text "Save..." -command [list clutEditorSave $gl]
    button $f.new -text "New table" -command [list $gl inittexture]
    button $f.edit -text "Edit selected" -command [list clutEditorWithTexture $gl editclut]
    button $f.use -text "Use for scene" -command [list clutEditorWithTexture $gl defaulttexture]
    button $f.show -text "Show table" -command [list clutEditorWithTexture $gl displaytexture]
    pack $f.load $f.save $f.new $f.edit $f.use $f.show -side left
    pack $f -side top -fill x
    foreach {key value} {value 0 max 1000 min 0 end 1000 start 0 step 100} {
        if {![info exists ::clutEditor($key)]} {set ::clutEditor($key) $value}
    }
}

# Runs a sub-command with the values of the named entries; an error is
# shown, not raised.
proc clutEditorDo {gl subcommand args} {
    set words [list $gl $subcommand]
    foreach key $args {lappend words $::clutEditor($key)}
    if {[catch $words message]} {tk_messageBox -parent .cluted -icon error -message $message}
}

# The id of the texture selected in the side panel's list, or "".
proc selectedTexture {} {
    set sel [.side.textures curselection]
    if {$sel eq ""} {return ""}
    return [lindex [.side.textures get $sel] 0]
}

proc clutEditorWithTexture {gl subcommand} {
    set id [selectedTexture]
    if {$id eq ""} {
        tk_messageBox -parent .cluted -message "Select a texture in the Textures list first."
        return
    }
    set words [list $gl $subcommand $id]
    if {$subcommand eq "displaytexture"} {
        .cluted.view.clut delete all
        lappend words 0 0 view
    }
    if {[catch $words message]} {tk_messageBox -parent .cluted -icon error -message $message}
}

proc clutEditorLoad {gl} {
    set file [tk_getOpenFile -parent .cluted -title "Load texture" \
        -filetypes {{{Textures} {.clut .grid .lat}} {{All files} *}}]
    if {$file ne "" && [catch {$gl loadtexture $file} message]} {
        tk_messageBox -parent .cluted -icon error -message $message
    }
}

proc clutEditorSave {gl} {
    set id [selectedTexture]
    if {$id eq ""} {
        tk_messageBox -parent .cluted -message "Select a texture in the Textures list first."
        return
    }
    set file [tk_getSaveFile -parent .cluted -title "Save texture"]
    if {$file ne "" && [catch {$gl savetexture $file $id} message]} {
        tk_messageBox -parent .cluted -icon error -message $message
    }
}

# Shows the editor (the Tools menu's entry).
proc showClutEditor {} {
    if {![winfo exists .cluted]} return
    wm deiconify .cluted
    raise .cluted
    focus .cluted.gl
}

# Progress of long work (a large conversion): shown in the status line,
# which repaints while the work goes on.
proc progressNotice {text} {showStatus $text}

# The status line's text and how it is marked: plain, a warning or a
# refusal.  Every other setter of the status line goes through here.
set statusColour [.status cget -foreground]
proc showStatus {text {mark plain}} {
    set colour [dict get {plain {} warning #8a5a00 refusal #b00000} $mark]
    if {$colour eq ""} {set colour $::statusColour}
    .status configure -text $text -foreground $colour
}

# A line from the program for the status line.
proc statusMessage {text} {showStatus $text}

# A load failed, however it was asked for: the reasons go to the status line
# and are kept for the File > Load dialog, which also shows them in a box.
set lastLoadFailure {}
proc loadFailed {file reasons} {
    set ::lastLoadFailure [list $file $reasons]
    showStatus "Load failed: [join $reasons {; }]" refusal
}
# A save failed: its reasons, one "file: reason" each.
proc saveFailed {file reasons} {
    showStatus "Save failed: [join $reasons {; }]" refusal
}
# Refused work of no known kind (a picture read on a click).
proc refused {reasons} {
    showStatus [join $reasons {; }] refusal
}
# Work done with warnings ("file: warning" each): the first one shows, the
# rest wait in Help > Messages.
proc warned {lines} {
    set text "Warning: [lindex $lines 0]"
    if {[llength $lines] > 1} {
        append text "  ([expr {[llength $lines] - 1}] more in Help > Messages)"
    }
    showStatus $text warning
}

# Every refusal and warning the program told, oldest first, as
# {time kind line}; Help > Messages lists them.
set messageList {}
proc noteMessage {kind line} {
    lappend ::messageList [list [clock format [clock seconds] -format %H:%M:%S] $kind $line]
    if {[winfo exists .messages]} {fillMessages}
}
proc showMessages {} {
    set w .messages
    if {![winfo exists $w]} {
        toplevel $w
        wm title $w "Korvel3D messages"
        text $w.text -width 100 -height 20 -wrap word -yscrollcommand [list $w.scroll set]
        scrollbar $w.scroll -command [list $w.text yview]
        button $w.close -text Close -command [list wm withdraw $w]
        pack $w.close -side bottom
        pack $w.scroll -side right -fill y
        pack $w.text -side left -fill both -expand 1
        $w.text tag configure warning -foreground #8a5a00
        $w.text tag configure refusal -foreground #b00000
        wm protocol $w WM_DELETE_WINDOW [list wm withdraw $w]
    }
    fillMessages
    wm deiconify $w
    raise $w
}
proc fillMessages {} {
    set t .messages.text
    $t configure -state normal
    $t delete 1.0 end
    if {$::messageList eq ""} {$t insert end "No warnings or refusals yet.\n"}
    foreach entry $::messageList {
        lassign $entry time kind line
        $t insert end "$time  [expr {$kind eq "warning" ? "Warning" : "Refused"}]: $line\n" $kind
    }
    $t configure -state disabled
    $t see end
}

proc beginRecord {} {showStatus "Recording..."}
proc endRecord {} {showStatus "Recording stopped"}
proc beginPlayback {} {showStatus "Playing back..."}
proc endPlayback {} {showStatus "Playback finished"}

# User notices (object selected, proximity, movie state), said in words in
# the status line.  A picked object's row becomes the Objects list's
# selection, so that Explain, Hide, Show and Delete act on what was picked.
# The program calls this only because it is defined.
proc userEvent {name args} {
    set a [shortName [lindex $args 0]]
    set b [shortName [lindex $args 1]]
    switch -- $name {
        objectSelected {
            selectObjectRow $a
            set text "Selected $a"
            set item [lindex $args 1]
            if {[string is integer -strict $item] && $item >= 0} {append text ", item [expr {$item + 1}]"}
        }
        inProximity {set text "$a is near $b"}
        inCloseProximity {set text "$a is close to $b"}
        outOfProximity {set text "$a is no longer near $b"}
        outOfCloseProximity {set text "$a is no longer close to $b"}
        interpolationBounds {set text "$a reached an end of its path"}
        textureScreen {set text "$a: [lindex $args 1]"}
        default {set text [join [list $name {*}$args] { }]}
    }
    showStatus $text
}
# An object's name without the address it lives under (.Posable.Object.NAME
# is the object NAME; other pose states keep what follows .Posable.).
proc shortName {address} {
    foreach prefix {.Posable.Object. .Posable.} {
        if {[string first $prefix $address] == 0} {return [string range $address [string length $prefix] end]}
    }
    return $address
}
# Makes the row of the object named name the Objects list's selection and
# shows it; answers whether there was one.
proc selectObjectRow {name} {
    set i 0
    foreach row $::objectRows {
        if {[lindex $row 1] eq $name} {
            .side.objects selection clear 0 end
            .side.objects selection set $i
            .side.objects activate $i
            .side.objects see $i
            return 1
        }
        incr i
    }
    return 0
}

# ---- dialogs ----
proc withSelectedObject {subcommand} {
    set sel [.side.objects curselection]
    if {$sel eq ""} return
    set row [objectRow [lindex $sel 0]]
    if {$row eq ""} return
    set id [lindex $row 0]
    if {$subcommand eq "explainobject"} {clearObjectInfo}
    kv $subcommand $id
}

proc loadFileDialog {} {
    set dir [expr {[info exists ::datadir] && $::datadir ne "" ? $::datadir : [pwd]}]
    set file [tk_getOpenFile -initialdir $dir -title "Load scene, texture or object"]
    if {$file eq ""} return
    set ::lastLoadFailure {}
    # The window repaints where the dialog was before a long load begins.
    update
    # Into an empty scene the file comes up framed.
    kv openobject $file
    # A load the user gave up (Escape) needs no box to say so.
    if {$::lastLoadFailure ne "" && ![string match "*the load was given up*" [lindex $::lastLoadFailure 1]]} {
        tk_messageBox -icon error -title "Load failed" -message "Could not load [file tail $file]" \
            -detail [join [lindex $::lastLoadFailure 1] \n]
    }
}

# File > Save Image: the main view as a PNG at the window's size.
proc saveImageDialog {} {
    set file [tk_getSaveFile -title "Save image" -defaultextension .png -initialfile view.png \
        -filetypes {{{PNG images} {.png}} {{All files} *}}]
    if {$file eq ""} return
    # The dialog's window leaves the screen, and the view repaints, first.
    update
    if {[catch {kv saveimage $file} message options]} {
        tellSaveFailed $file [saveReason $message $options]
        return
    }
    statusMessage "Saved [file tail $file] ([winfo width .glwindow] x [winfo height .glwindow] pixels)"
}

proc saveSceneDialog {} {
    set file [tk_getSaveFile -defaultextension .zeb -filetypes {{{Scene files} {.zeb}}}]
    if {$file eq ""} return
    # The status line has said why a save failed.
    catch {saveScene $file}
}

# Scripts that the loaded scene files ran, each once, in the order they first
# ran: a saved scene lists them again.  The program names each in
# kvSourceFile before it sources it.
set sceneScripts {}
proc noteSceneScript {args} {
    set path [file normalize $::kvSourceFile]
    if {[lsearch -exact $::sceneScripts $path] < 0} {lappend ::sceneScripts $path}
}
trace add variable ::kvSourceFile write noteSceneScript
proc clearScene {} {
    kv clearScene
    set ::sceneScripts {}
    # What the status line said was of the scene that left.
    showStatus "Scene cleared"
}

# path relative to the directory dir, with ".." where it lies outside.
proc relativePath {path dir} {
    set p [file split [file normalize $path]]
    set d [file split [file normalize $dir]]
    set i 0
    while {$i < [llength $p] && $i < [llength $d] && [lindex $p $i] eq [lindex $d $i]} {incr i}
    return [file join {*}[lrepeat [expr {[llength $d] - $i}] ..] {*}[lrange $p $i end]]
}

# A word as the scene file holds it, the way the program writes its words:
# plain, or in double quotes with backslash, quote and line feed escaped.
proc sceneWord {word} {
    if {![regexp {[ \t\n\r]} $word] && ![regexp {^["\{\\]} $word]} {return $word}
    return "\"[string map [list \\ \\\\ \" \\\" \n \\n] $word]\""
}

# What saving tells the user, each text in one place: what was saved in
# the status line, or why not as a refusal (also kept for Help > Messages
# and written on the error stream, as the program's own messages are).
proc tellSaved {file objects textures notWritten {keptTables {}}} {
    set text "Saved [file tail $file] ($objects objects, $textures textures)"
    if {[llength $keptTables] == 1} {
        append text " with its edited colour table [lindex $keptTables 0]"
    } elseif {[llength $keptTables] > 1} {
        append text " with its edited colour tables [join $keptTables {, }]"
    }
    if {![llength $notWritten]} {
        statusMessage $text
        return
    }
    foreach line $notWritten {
        puts stderr "[file tail $file]: not written: $line"
        noteMessage refusal "[file tail $file]: not written: $line"
    }
    showStatus "$text; not written: [join $notWritten {; }]" refusal
}
proc tellSaveFailed {file reason} {
    set line "[file tail $file]: $reason"
    puts stderr $line
    noteMessage refusal $line
    saveFailed $file [list $line]
}
# The reason of a save's error: the program's own ({KV SAVE reason}) or the
# message of any other.
proc saveReason {message options} {
    set errorCode [dict get $options -errorcode]
    if {[lrange $errorCode 0 1] eq {KV SAVE}} {return [lindex $errorCode 2]}
    return $message
}

# The view script saved with a scene: the scene file lists it among its
# scripts, so opening the scene shows the view it was saved with.
proc sceneViewScript {file} {
    return [file rootname $file].view.tcl
}
proc writeSceneView {} {
    lassign [kv posable get Window.main xyzphrs] x y z p h r s
    puts $::outfile "# The view of the scene when it was saved: position, orientation, scale"
    puts $::outfile "# and height exaggeration."
    puts $::outfile [list restoreSceneView [list $x $y $z] [list $p $h $r] $s [.glwindow getHeightExaggeration]]
}
# Restores a view saved with a scene (the numbers are checked: the file may
# come from anywhere).  The script that calls it is no script of the
# scene's own: the next save writes the view of its time.
proc restoreSceneView {position orientation scale exaggeration} {
    if {[info exists ::kvSourceFile]} {
        set ::sceneScripts [lsearch -all -inline -not -exact $::sceneScripts [file normalize $::kvSourceFile]]
    }
    set numbers [list {*}$position {*}$orientation $scale $exaggeration]
    if {[llength $position] != 3 || [llength $orientation] != 3} {error "a saved view needs three coordinates and three angles"}
    foreach n $numbers {
        if {![string is double -strict $n] || $n != $n || abs($n) > 1e30} {error "a saved view holds a number that is not one: $n"}
    }
    if {!($scale > 0) || !($exaggeration > 0)} {error "a saved view needs a scale and an exaggeration above 0"}
    .glwindow setHeightExaggeration $exaggeration
    kv posable set Window.main xyzphrs {*}$position {*}$orientation $scale
}

# A scene file: the program's listing, "end", the scene's scripts and the
# view script, which is saved first (once the scene file's own name is
# known to take a file).  Answers the listing's counts and what it could
# not write.
proc writeSceneFile {dir viewScript} {
    kv savefile $viewScript writeSceneView
    set listing [kv buildscene $dir]
    puts $::outfile end
    foreach script [concat $::sceneScripts [list $viewScript]] {
        set path [relativePath $script $dir]
        # The reader takes only lines of more than four characters.
        if {[string length $path] < 4} {set path ./$path}
        puts $::outfile [sceneWord $path]
    }
    return $listing
}

# Writes a scene file and its view script, each saved safely (kv savefile):
# a failure leaves the old scene file as it was.  The status line says what
# was saved, or why not; a failure is also this procedure's error.
proc saveScene {file} {
    set dir [file dirname $file]
    set viewScript [file normalize [sceneViewScript $file]]
    if {[catch {keepEditedTables $file} kept]} {
        tellSaveFailed $file $kept
        error $kept
    }
    if {[catch {kv savefile $file [list writeSceneFile $dir $viewScript]} result options]} {
        tellSaveFailed $file [saveReason $result $options]
        error $result
    }
    tellSaved $file {*}$result $kept
    return $result
}

# Writes each colour table edited in the editor beside the scene file, as
# <scene>-<table>.clut (a number added where another file has that name:
# the user's own tables are never written over), and makes it the table's
# file, so that the scene names it and reopens with the edited colours.
# Answers the names written; an error says which table could not be.
proc keepEditedTables {file} {
    if {![winfo exists .cluted.gl]} {return {}}
    set kept {}
    set stem [file rootname [file tail $file]]
    foreach row [.cluted.gl editedtables] {
        lassign $row id path title
        # A table made without a file goes by its name; the built-in one and
        # a new one, which have neither, as "table".
        set table [file rootname [file tail $path]]
        if {$table eq {}} {set table [file rootname [file tail $title]]}
        if {$table eq {}} {set table table}
        set name $stem-$table
        set target [file join [file dirname $file] $name.clut]
        for {set n 2} {[file exists $target] && [file normalize $target] ne [file normalize $path]} {incr n} {
            set target [file join [file dirname $file] $name-$n.clut]
        }
        if {[catch {.cluted.gl keeptable $id $target} message]} {
            error "its edited colour table $table could not be kept: $message"
        }
        lappend kept [file tail $target]
    }
    return $kept
}

proc newObjectDialog {class} {
    set name [string tolower $class][incr ::newObjectCount]
    kv newobject $class $name
}

# ---- input forwarding ----
# bindTogl w ?view?: the forwarding bindings of an OpenGL widget, and with
# "view" those of a 3-D window too (the wheel), made from the table.
proc bindTogl {w args} {
    bindRows $w [list togl {*}$args]
}
# The main widget comes first: its creation finishes the main window.
array set toglPath {main .glwindow}
# The view opens at 800 x 618, the size it always had (the panel, no
# taller, never stretches it: an odd height would put the centre on a pixel
# edge, and the centre's ruler would shift under whatever lies there).
togl .glwindow -width 800 -height 618 -rgba true -double true -depth true -ident main
.pw add .glwindow -stretch always
# A smaller window takes its width from the view: the side panel keeps what
# its buttons need.
.pw add .side -stretch never -minsize [winfo reqwidth .side]

bindTogl .glwindow view main
focus .glwindow

set idleProcPending [after 1 idleProc]
