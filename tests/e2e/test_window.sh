#!/usr/bin/env bash
# The 3-D window and the kv command through the running viewer: window
# sub-commands, the -f file loaded once, kv usage and error texts, and
# screenshots that show drawing, the background colour, the light and the
# finished refinement.
. "$(dirname "$0")/lib.sh"
kv_use_conf
sample="$KV_TEST_DATA/scene/first.sample"

# 1. Window sub-commands and their messages.
kv_tcl <<'TCL'
check exaggeration [expr {[.glwindow getHeightExaggeration] eq {1.000000}}]
.glwindow setHeightExaggeration 0
check exaggeration-zero-kept [expr {[.glwindow getHeightExaggeration] eq {1.000000}}]
.glwindow setHeightExaggeration 2.5
check exaggeration-set [expr {[.glwindow getHeightExaggeration] eq {2.500000}}]
.glwindow setHeightExaggeration 1
check far [expr {[.glwindow distanceToFarPlane] eq {60000.000000}}]
.glwindow distanceToFarPlane 1000
check far-set [expr {[.glwindow distanceToFarPlane] eq {1000.000000}}]
.glwindow distanceToFarPlane 60000
check eye [expr {[llength [.glwindow getEyepoint]] == 3}]
check plot-usage [expr {[catch {.glwindow plotPoint world 1 2} m] && $m eq {usage: .glwindow plotPoint {world|screen} <x> <y> {<z>|<depth>}}}] $m
check plot-word [expr {[catch {.glwindow plotPoint sky 1 2 3} m] && $m eq {Invalid argument sky.  Must be world or screen.}}] $m
check plot-world [expr {[llength [.glwindow plotPoint world 0 0 0]] == 3}]
check lock-usage [expr {[catch {.glwindow lockTo a} m] && $m eq "Incorrect use of lockTo subcommand.  Usage options:\n<window> lockTo <name> <lock-type>\n"}] $m
check lock-name [expr {[catch {.glwindow lockTo nothing.here T} m] && $m eq {Invalid posable: nothing.here}}] $m
check inparent-usage [expr {[catch {.glwindow inParent proxy} m] && [string match {usage: .glwindow inParent*} $m]}] $m
check inparent-object [expr {[catch {.glwindow inParent moon show} m] && $m eq {Invalid argument moon.  Must be proxy, tethers, or flagpole.}}] $m
check inparent-action [expr {[catch {.glwindow inParent tethers pick} m] && $m eq {pick is not a valid action for tethers.Use show or strength}}] $m
check inparent-proxy-action [expr {[catch {.glwindow inParent proxy spin} m] && $m eq {spin is not a valid action for proxy.Use show, strength, or pick}}] $m
check limits [expr {[catch {.glwindow limitScale 0 0}] == 0}]
check unknown [expr {[catch {.glwindow spin} m] && [string match {Togl: Unknown option: spin*MainWindow*} $m]}] $m
puts DONE
exit 0
TCL
expect_done 17

# 2. kv usage and error texts, object creation and deletion.
kv_tcl sample="$sample" KV_TEST_DATA="$KV_TEST_DATA" <<'TCL'
set usage "valid options are as follows:\n\tposable\n\tprojection\n\tanimator\n\taddress\n\tloadobject\n\tsaveobject\n\thideobject\n\tshowobject\n\tdeleteobject\n\treloadobject\n\texplainobject\n\tbuildscene\n\tclearScene\n\tgetObjectTypes\n\tgetObjectExtensions\n\tgetobjext\n\ttellObject\n\ttellSelectedObject\n\tgetOrigin\n\tsetTransparentBlendThreshold\n"
check kv-alone [expr {[catch {kv} m] && $m eq $usage}]
check kv-unknown [expr {[catch {kv frob} m] && $m eq "kv: Unknown option: frob.\n$usage"}]
check origin-w [expr {[catch {kv getOrigin w} m] && $m eq {Required argument must be x, y, or z.}}] $m
check origin-none [expr {[catch {kv getOrigin} m] && $m eq {Required argument must be x, y, or z.}}] $m
check blend-one [expr {[catch {kv setTransparentBlendThreshold 1.0}] == 0}]
check blend-above [expr {[catch {kv setTransparentBlendThreshold 1.01} m] && $m eq {Argument expected between 0.0 and 1.0}}] $m
check blend-below [expr {[catch {kv setTransparentBlendThreshold -0.1} m] && $m eq {Argument expected between 0.0 and 1.0}}] $m
check blend-word [expr {[catch {kv setTransparentBlendThreshold abc} m] && $m eq {Argument expected between 0.0 and 1.0}}] $m
check newobject-six [expr {[catch {kv newobject SampleObject probe 1 2} m] && $m eq {}}] $m
check tell-missing [expr {[catch {kv tellObject nothing} m] && $m eq {Invalid object: nothing}}] $m
check tell-selected [expr {[catch {kv tellSelectedObject hide}] == 0 && [catch {kv tellSelectedObject hide}] == 0}]
check explain-missing [expr {[catch {kv explainobject 99}] == 1}]
kv loadobject $sample
check origin-x [expr {[kv getOrigin X] eq {1000.500000}}] [kv getOrigin x]
check origin-y [expr {[kv getOrigin Yes] eq {2000.250000}}] [kv getOrigin y]
check ext [expr {[kv getobjext 0] eq {sample}}] [kv getobjext 0]
check types [expr {[lindex [kv getObjectTypes] 0] eq {SampleObject}}]
check listed [expr {[.side.objects get 0 end] eq {{0 - first_sample}}}] [.side.objects get 0 end]
check tell-name [expr {[catch {kv tellObject first_sample list} m] == 0}] $m
check lock [expr {[catch {.glwindow lockTo Object.first_sample T} m] == 0}] $m
kv posable set Object.first_sample xy 5 6
check view-follows [expr {[kv posable get Window.main xy] eq {5.000000 6.000000}}] [kv posable get Window.main xy]
check coupling-named [expr {[kv address list .Coupling] eq {.Coupling.Coupling_0}}] [kv address list .Coupling]
check lock-type [expr {[catch {.glwindow lockTo Object.first_sample Q} m] && [string match {Bad coupling-type string.*} $m]}]
kv deleteobject 0
later 800 {
    check deleted [expr {[.side.objects size] == 0}] [.side.objects get 0 end]
    kv loadobject $sample
    kv loadobject $KV_TEST_DATA/scene/x.y.sample
    kv clearScene
    later 800 {
    check cleared [expr {[.side.objects size] == 0}] [.side.objects get 0 end]
    puts DONE
    exit 0
    }
}
TCL
expect_done 23

# 3. A file given with -f loads once, on the first idle tick.
kv_tcl -- -f "$sample" <<'TCL'
afterRefined 1500 {
    check loaded-once [expr {[.side.objects get 0 end] eq {{0 - first_sample}}}] [.side.objects get 0 end]
    puts DONE
    exit 0
}
TCL
expect_checks 1
expect_line DONE

# 4. Screenshots: the scene is drawn and refined, bgcolor paints the
#    background, and turning the light changes the shading of its handle.
shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_tcl sample="$sample" shots="$shots" <<'TCL'
kv loadobject $sample
kv posable set Window.main ps 90 40
set widgetLighting 1
# The light's handle: overlay point (400, 400, 0) turned by the view's pitch
# of 90 degrees lies at (400, 0, 400), 205 pixels right of an 800 x 600
# window's centre.
proc handleRegion {} {
    return [list [expr {[winfo width .glwindow] / 2 + 185}] [expr {[winfo height .glwindow] / 2 - 20}] 40 40]
}
afterRefined 1500 {
    snap $shots/drawn.png
    check refined [expr {[brightFraction $shots/drawn.png 300 230 200 200] > 0.005}] [brightFraction $shots/drawn.png 300 230 200 200]
    .glwindow bgcolor #ff8000
    kv posable set Window.main s 41
    afterRefined 1000 {
        snap $shots/orange.png
        lassign [regionMean $shots/orange.png 10 10 40 40] r g b
        check background [expr {[near $r 1.0] && [near $g 0.502] && [near $b 0.0]}] "$r $g $b"
        check still-drawn [expr {[brightFraction $shots/orange.png 300 230 200 200] > 0.005}]
        set before [regionMean $shots/orange.png {*}[handleRegion]]
        kv posable set Window.main.Light xyz -1 -1 -0.2
        afterRefined 1000 {
            snap $shots/light.png
            set after [regionMean $shots/light.png {*}[handleRegion]]
            check light-changes-picture [expr {$before ne $after}] "$before / $after"
            check light-pose [expr {[kv posable get Window.main.Light xyz] eq {-1.000000 -1.000000 -0.200000}}] [kv posable get Window.main.Light xyz]
            check widget-vars [expr {$widgetCompass == 1 && $widgetHScale == 1 && $widgetVScale == 1 && $widgetShallow == 0 && $widgetVisible == 1}]
            # With widgetLighting off the handle is not drawn.  (The
            # horizontal scale bar's end label stands beside it: the bar
            # goes too, so that only the background is left there.)
            set widgetLighting 0
            set widgetHScale 0
            kv posable set Window.main s 40
            afterRefined 500 {
                snap $shots/nohandle.png
                lassign [regionMean $shots/nohandle.png {*}[handleRegion]] r g b
                check handle-hidden [expr {[near $r 1.0 0.01] && [near $g 0.502 0.01] && [near $b 0.0 0.01]}] "$r $g $b"
                puts DONE
                exit 0
            }
        }
    }
}
TCL
expect_checks 7
expect_line DONE

# 5. Keys, notices to the script and the popup.
kv_tcl sample="$sample" <<'TCL'
proc setWorkspaceHeading {ident heading} {set ::heading [list $ident $heading]}
proc setWorkspacePitch {ident pitch} {set ::pitch [list $ident $pitch]}
proc postSubToglMenu {ident x y states} {set ::menu [list $ident $x $y $states]}
kv loadobject $sample
kv posable set Window.main hp -90 30
check heading [expr {[info exists ::heading] && $::heading eq {main 270.00}}] [expr {[info exists ::heading] ? $::heading : {}}]
check pitch [expr {[info exists ::pitch] && $::pitch eq {main 30.00}}]
.glwindow keyboard 10 10 0 h 0 104
check home [expr {[kv posable get Window.main hp] eq {0.000000 0.000000}}] [kv posable get Window.main hp]
.glwindow keyboard 10 10 0 s 0 115
check stereo-key [expr {$stereoflag == 1}]
.glwindow keyboard 10 10 0 s 0 115
check stereo-back [expr {$stereoflag == -1}]
set before [lindex [kv posable get Window.main s] 0]
.glwindow keyboard 10 10 0 w 0 119
.glwindow keyboard 10 10 0 w 0 119
.glwindow mouse 40 50 0 3 0
.glwindow mouse 40 50 0 3 1
check popup [expr {[info exists ::menu] && [lrange $::menu 0 2] eq {main 40 50}}] [expr {[info exists ::menu] ? $::menu : {}}]
set stereoflag 1
.glwindow setHeightExaggeration 1.5
kv posable set Window.main s 2
later 800 {
    set stereoflag -1
    puts DONE
    exit 0
}
TCL
expect_checks 6
expect_line DONE
expect_err_line "This display has no quad-buffer stereo; drawing in mono."

# 6. Side-by-side stereo needs no quad buffer: each eye gets half the widget.
kv_tcl sample="$sample" shots="$shots" <<'TCL'
kv loadobject $sample
kv posable set Window.main ps 90 20
set ssstereoflag 1
set stereoflag 1
kv posable set Window.main s 21
afterRefined 1500 {
    snap $shots/sidebyside.png
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    set left [brightFraction $shots/sidebyside.png [expr {$w / 4 - 60}] [expr {$h / 2 - 60}] 120 120]
    set right [brightFraction $shots/sidebyside.png [expr {3 * $w / 4 - 60}] [expr {$h / 2 - 60}] 120 120]
    check left-eye [expr {$left > 0.002}] $left
    check right-eye [expr {$right > 0.002}] $right
    puts DONE
    exit 0
}
TCL
expect_checks 2
expect_line DONE
KV_OUT=$KV_ERR expect_no_out "no quad-buffer"

finish
