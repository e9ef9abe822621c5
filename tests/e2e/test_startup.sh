#!/usr/bin/env bash
# Start-up: linked variables, the Kv package, the configuration search,
# widget words and the exit code, all seen through the running program.
. "$(dirname "$0")/lib.sh"

probe='puts "stereoflag=$stereoflag ssstereoflag=$ssstereoflag dominantEye=$dominantEye oneEyedFlag=$oneEyedFlag"
puts "iorFilename=<$iorFilename> appdir=<$appdir> datadir=<$datadir>"
puts "rc=$tcl_rcFileName"
puts "version=$KorvelVersion"
puts "descriptor=<$KorvelDescriptor>"
puts "kv=[package present Kv]"
puts "ro=[catch {set KorvelVersion 2} m] $m"
puts "ro2=[catch {set KorvelDescriptor x} m] $m"
puts "globals=$globalVariables"
puts "who=[info exists who] [expr {[info exists who] ? $who : {}}]"
if {[info exists zoomInterface]} {puts "zoom=$zoomInterface subwindows=$subwindowsBehavior count=$subWindowCount hint=$interactivityHint rec=$recordingState res=$recorderResolution lighting=$widgetLighting visible=$widgetVisible"}'

# 1. KORVEL3D names a directory with a configuration file that sets appdir.
kv_conf "$KV_TMP/envconf" "set who env" "set datadir /from/env"
export KORVEL3D="$KV_TMP/envconf"
kv_run "$probe
exit 0"
expect_rc 0
expect_line "$KV_TMP/envconf found in env var"
expect_line "stereoflag=-1 ssstereoflag=-1 dominantEye=0 oneEyedFlag=0"
expect_line "iorFilename=<> appdir=<$KV_ROOT/ui> datadir=</from/env>"
expect_line "rc=$KV_ROOT/ui/./visualizer.tcl"
expect_line "version=3.4"
expect_line "descriptor=<  Internal release (Jul 10 2002 at 14:57:08)>"
expect_line "kv=1.0"
expect_line 'ro=1 can'"'"'t set "KorvelVersion": linked variable is read-only'
expect_line 'ro2=1 can'"'"'t set "KorvelDescriptor": linked variable is read-only'
expect_out "KorvelVersion KorvelDescriptor"
expect_no_out "globals=stereoflag"
expect_line "who=1 env"
expect_line "zoom=2 subwindows=1 count=0 hint=0.5 rec=0 res=25 lighting=0 visible=1"

# 2. Precedence: the home file overrides KORVEL3D's, the working directory's
#    overrides both; settings it does not make survive from earlier files.
kv_conf "$HOME/.Korvel3D" "set who home" "set fromhome yes"
mkdir -p "$KV_TMP/work"
echo 'set who cwd' >"$KV_TMP/work/Korvel3D.conf"
kv_run "$probe
puts \"fromhome=\$fromhome\"
exit 0"
expect_line "who=1 cwd"
expect_line "fromhome=yes"
expect_line "iorFilename=<> appdir=<$KV_ROOT/ui> datadir=</from/env>"
rm -f "$KV_TMP/work/Korvel3D.conf"
rm -rf "$HOME/.Korvel3D"

# 3. A configuration file with an error stops the search there, silently:
#    what it set before the error stays, and start-up goes on.
kv_conf "$KV_TMP/broken" "set who broken" "this is not a command" "set after yes"
export KORVEL3D="$KV_TMP/broken"
kv_run "$probe
puts \"after=[info exists after]\"
exit 0"
expect_rc 0
expect_line "who=1 broken"
expect_line "after=0"
expect_line "kv=1.0"

# 4. KORVEL3D naming a directory without a file still prints its line; with
#    no file anywhere the defaults hold and no user interface is run.
export KORVEL3D="$KV_TMP/nothing-here"
kv_run "$probe
puts \"glwindow=[winfo exists .glwindow]\"
exit 0"
expect_line "$KV_TMP/nothing-here found in env var"
expect_line "iorFilename=<> appdir=<> datadir=<>"
expect_line "rc=./visualizer.tcl"
expect_line "glwindow=0"
expect_line "who=0 "
unset KORVEL3D

# 5. Widget words with the bundled interface: ours answer, Togl's own still
#    work, unknown ones are refused in the program's words, and a plain
#    widget without a program window refuses the program's words.
kv_use_conf
kv_run 'puts "glwindow=[winfo exists .glwindow] path=$toglPath(main)"
puts "ident=[.glwindow cget -ident]"
puts "unknown=[catch {.glwindow frobnicate} m] $m"
puts "record=[catch {.glwindow recordNothing} m] $m"
puts "setptr=[catch {.glwindow setPointerForRetrieval} m]"
puts "keyboard=[catch {.glwindow keyboard 1 1 0 a 0 97} m]"
puts "idle=[catch {.glwindow idleCallBack} m]"
puts "recorder=[catch {.glwindow recorder} m] <$m>"
togl .plain -width 10 -height 10
puts "plain=[catch {.plain keyboard 1 1 0 a 0 97} m] [string range $m 0 5]"
puts "plaincget=[catch {.plain cget -width} m] $m"
exit 7'
expect_rc 7
expect_line "glwindow=1 path=.glwindow"
expect_line "ident=main"
expect_line "unknown=1 Togl: Unknown option: frobnicate"
expect_line ".glwindow (an instance of MainWindow) does not support this option."
expect_line "record=1 Togl: Unknown option: recordNothing"
expect_line "setptr=0"
expect_line "keyboard=0"
expect_line "idle=0"
expect_line "recorder=1 <>"
expect_line "plain=1 Togl: "
expect_line "plaincget=0 10"

# 6. A leading -f and its file are taken off before Tk sees the arguments.
kv_run 'puts "argv=<$argv>"
exit 0' -f "$KV_TMP/none.sample"
expect_line "argv=<>"
kv_run 'puts "argv=<$argv>"
exit 0' -f
expect_line "argv=<>"

# 7. While recording, widget commands are written before they run, widget
#    path first; idle, record, get and plot words and button-2 clicks are not.
session="$KV_TMP/session.tcl"
kv_run ".glwindow recorder file [list $session]
.glwindow recorder record
.glwindow keyboard 1 2 0 a 0 97
.glwindow idleCallBack
.glwindow recordCommand {puts hello}
.glwindow mouse 3 4 0 2 0
.glwindow mouse 3 4 0 1 0
catch {.glwindow getEyepoint}
catch {.glwindow plotPoint world 0 0 0}
.glwindow recorder stop
exit 0"
expect_rc 0
KV_OUT=$(grep -v '^#' "$session" 2>/dev/null)
expect_line ".glwindow keyboard 1 2 0 a 0 97"
expect_line "puts hello"
expect_line ".glwindow mouse 3 4 0 1 0"
expect_no_out "idleCallBack"
expect_no_out "recordCommand"
expect_no_out "mouse 3 4 0 2 0"
expect_no_out "getEyepoint"
expect_no_out "plotPoint"

# 8. Destroying the main widget ends the program.
kv_run 'destroy .glwindow
after 5000 {puts stillhere; exit 9}'
expect_rc 0
expect_no_out "stillhere"

# 9. The viewer loads no library that only its helpers use: GDAL, libtiff
#    and libjpeg run in kv-decode, SMPEG and SDL_mixer in kv-movie; nor SDL,
#    which the joystick loads itself where a joystick node exists; nor GLUT,
#    whose start opened a display and an OpenGL screen of its own before the
#    window could map (labels draw with a font of ours).  Each would cost
#    every start the dynamic linker's time for it and all it pulls in.
KV_OUT=$(ldd "$KV_BIN")
expect_out "libtcl8.6"
expect_no_out "libglut"
expect_no_out "libsmpeg"
expect_no_out "libSDL_mixer"
expect_no_out "libSDL-1.2"
expect_no_out "libtiff"
expect_no_out "libjpeg"
checks=$((checks + 1))
if [ "$(grep -c gdal <<<"$KV_OUT")" != 0 ]; then
  echo "FAIL: the viewer links GDAL"
  failures=$((failures + 1))
fi

# 10. SDL is loaded only where a joystick could be: on these machines (no
#     /dev/input) the running viewer has no SDL mapped and says it found no
#     joystick; naming a joystick node (SDL_JOYSTICK_DEVICE) loads SDL, which
#     looks there and finds none either.
maps='set f [open /proc/[pid]/maps]; set m [read $f]; close $f
puts "sdl=[regexp {libSDL-1\.2} $m]"
exit 0'
if [ ! -e /dev/input ]; then
  kv_run "$maps"
  expect_rc 0
  expect_line "sdl=0"
  expect_err_line "No joystick detected"
fi
SDL_JOYSTICK_DEVICE="$KV_TMP/js0" kv_run "$maps"
expect_rc 0
expect_line "sdl=1"
expect_err_line "No joystick detected"
kv_grep_check no "unexpected on the error stream" "$KV_ERR" F "Problem initializing SDL"

# 11. Once its window is up, the viewer keeps two decoders waiting ahead of
#     its requests, though no file was asked for.
kv_use_conf
kv_run 'update
set end [expr {[clock milliseconds] + 60000}]
proc decoders {} {llength [split [string trim [exec sh -c "pgrep -P [pid] -x kv-decode || true"]] \n]}
while {[decoders] < 2 && [clock milliseconds] < $end} {after 20; update}
puts "mapped=[winfo ismapped .glwindow] decoders=[decoders]"
exit 0'
expect_rc 0
expect_line "mapped=1 decoders=2"

# 12. Snack is there for scripts but loads only when a script first calls one
#     of its commands, not before the window maps: then a sound made
#     straight away works, and so do its namespace's commands.
kv_use_conf
kv_run 'update
set f [open /proc/[pid]/maps]; set m [read $f]; close $f
puts "mapped=[winfo ismapped .glwindow] snackmapped=[regexp {libsnack} $m] present=[catch {package present snack}]"
sound s -rate 8000
s length 800
puts "length=[s length] rate=[s cget -rate]"
snack::sound t
puts "t=[t length] present=[package present snack] audio=[llength [info commands audio]]"
puts "nothing=[catch {snack::noSuchThing} m] $m"
exit 0'
expect_rc 0
expect_line "mapped=1 snackmapped=0 present=1"
expect_line "length=800 rate=8000"
expect_line "t=0 present=2.2 audio=1"
expect_line 'nothing=1 invalid command name "snack::noSuchThing"'

# 13. Tk's input methods are off while the interface is built and mapped
#     (every window would make its input context at its first event), and
#     on from the first idle tick with the main window up; a configuration
#     that turns them off keeps them off.  The first line piped in runs
#     before the window can map (Tk maps it when idle).
ime='puts "first=[tk useinputmethods]"
update
.glwindow idleCallBack
puts "mapped=[winfo ismapped .glwindow] later=[tk useinputmethods]"
exit 0'
kv_use_conf
kv_run "$ime"
expect_rc 0
expect_line "first=0"
expect_line "mapped=1 later=1"
kv_use_conf "$KV_TMP/noime" "tk useinputmethods 0"
kv_run "$ime"
expect_rc 0
expect_line "first=0"
expect_line "mapped=1 later=0"

finish
