#!/usr/bin/env bash
# What a load tells the user, read from the status line by every route a
# user meets (kv loadobject, File > Load through real keys, -f, the command
# link) and compared with the terminal: a refusal names the file and its
# first real reason, a load that changed the meaning of its file shows one
# warning, marked as one, and Help > Messages lists them all; a success
# replaces an old failure's text; the readers' chatter stays on the terminal.
# The keys s and > say in the status line why they cannot act.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/remote_lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"

# Files that load with a changed meaning, each with the warning it gives.
printf 'A sample\nnan 2000 -3\n' >"$data/nan.sample"
printf 'An arm\n1 inf 3\n' >"$data/inf.arm"
printf 'BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE W\nLOCAL_ORIGIN 0 0 0\nNEW 2000000000\n1 2 0\n3 4 0\n' >"$data/huge.gdl"
printf 'export\n500001 4200001 -30 1\n' >"$data/nosol.pts"
printf 'BEGIN GUTM 1.1\nCELLSIZE 500\nPROJECT UTM.ZONE99 BILINEAR\nBEGIN CONVERSION_GRID 1.0\nCOLS_ROWS 4 3\nCELLSIZE 0.01 0.01\nGRID_ORIGIN -70 43\nEND_HEADER\n0 10 20 30\n1 11 21 31\n2 12 22 32\nEND\n' >"$data/zone99.gutm"
convert -size 64x48 gradient:red-blue "$data/photo.jpg"
# A grid in Web Mercator, which the viewer warps to a UTM zone.
gdal_translate -q -of GTiff -a_srs EPSG:3857 -a_ullr -7800000 5300000 -7700000 5200000 -ot Float32 -outsize 20 20 \
  "$KV_TEST_DATA/gdal/depths_utm.tif" "$data/merc.tif"
# Files that are refused: a NetCDF cut short, a Surfer grid whose rows end
# early (GDAL says why), notes no reader knows, a file that is not there.
# In the scene's own zone (18, that of the converted grid before it), so
# that it loads without a word.
gdalwarp -q -of netCDF -t_srs EPSG:32618 -tr 10 10 "$KV_TEST_DATA/gdal/depths_utm.tif" "$data/good.nc"
head -c 300 "$data/good.nc" >"$data/cut.nc"
printf 'DSAA\n4 3\n0 3\n0 2\n0 10\n1 2 3 4\n5 6 7 8\n9 10 11\n' >"$data/rows.grd"
printf 'Survey notes, day 2\n' >"$data/notes.txt"

warn_sample="the origin needs three finite numbers after the title line; 0 is used instead"
warn_gdl="Record 1 claims 2000000000 points, more than 50000000.  Truncated number of records to 0"
warn_pts="has no origin line (SOL E: ... N: ...), so no soundings are read from it"
warn_zone="Cannot find projection UTM.ZONE99; the grid was converted with UTM.ZONE18 instead"
warn_photo="a picture of 3 bands is shown as a texture only: it appears draped over terrain once it is the scene's texture (double-click it in the Textures list)"
warn_merc="reprojected from WGS 84 / Pseudo-Mercator into the scene's UTM zone 18"
refuse_cut="looks like a Network Common Data Format file, but GDAL cannot open it (damaged or cut short?)"
refuse_rows="Can't read portion of grid row 0 at offset 38."
refuse_notes='not a picture, a grid or an object file this viewer knows (it starts with "Survey notes, day 2")'

# 1. In the window: kv loadobject, File > Load through its keys, the keys s
#    and >, Help > Messages.
kv_tcl data="$data" work="$KV_TMP/work" warn_sample="$warn_sample" warn_gdl="$warn_gdl" warn_pts="$warn_pts" \
  warn_zone="$warn_zone" warn_photo="$warn_photo" warn_merc="$warn_merc" refuse_cut="$refuse_cut" \
  refuse_rows="$refuse_rows" refuse_notes="$refuse_notes" <<'TCL'
# Every text the status line showed, with its mark.
set shown {}
trace add execution showStatus enter {apply {{command op} {lappend ::shown [lrange $command 1 end]}}}
proc status {} {return [.status cget -text]}
after 500 {
    set warningColour [.status cget -foreground]
    foreach {file warning} [list nan.sample $warn_sample inf.arm $warn_sample huge.gdl $warn_gdl nosol.pts $warn_pts \
                                zone99.gutm $warn_zone photo.jpg $warn_photo merc.tif $warn_merc] {
        kv loadobject $data/$file
        check warned-$file [expr {[status] eq "Warning: $data/$file: $warning"}] [status]
        if {$file eq "nan.sample"} {set warningColour [.status cget -foreground]}
    }
    check warning-marked [expr {$warningColour ne $::statusColour}] $warningColour
    foreach {file reason} [list cut.nc $refuse_cut notes.txt $refuse_notes gone.tif {No such file} gone.grd {No such file}] {
        kv loadobject $data/$file
        check refused-$file [expr {[status] eq "Load failed: $data/$file: $reason"}] [status]
    }
    kv loadobject $data/rows.grd
    check refused-rows.grd [string match "Load failed: *$data/rows.grd*: $refuse_rows" [status]] [status]
    # A scene of two warned files shows the first and counts the rest.
    set f [open $data/warned.zeb w]
    puts $f "textures\nobjects\nnan.sample\nhuge.gdl\nend"
    close $f
    kv loadobject $data/warned.zeb
    check scene-warned [expr {[status] eq "Warning: $data/nan.sample: $warn_sample  (1 more in Help > Messages)"}] [status]
    # A success replaces the failure's text.
    kv loadobject $data/good.nc
    check success-replaces [expr {[status] eq {Loaded good.nc}}] [status]
    check success-plain [expr {[.status cget -foreground] eq $::statusColour}] [.status cget -foreground]
    # The same picture again: a duplicate, named as one.
    kv loadobject $data/photo.jpg
    check duplicate [expr {[status] eq "Load failed: $data/photo.jpg: a texture named \"photo.jpg\" is loaded already (File > Clear Scene empties the scene for a fresh load)"}] [status]
    lassign [glOrigin] ox oy
    exec xdotool mousemove [expr {$ox + 200}] [expr {$oy + 200}]
    focus -force .glwindow
    pollSteps {1 {
        # s where the display has no quad-buffer stereo.
        showStatus {}
        exec xdotool key s
    }} {{[status] ne {}} {
        check stereo-unavailable [expr {[status] eq {Stereo unavailable: this display has no quad-buffer stereo, so the view stays mono; for side-by-side stereo tick Options > Side-by-side Stereo (ssstereoflag 1)}}] [status]
        # The way it names: the option, then s off and on again.
        .menubar.options invoke "Side-by-side Stereo"
        check side-by-side-option [expr {$ssstereoflag == 1}] $ssstereoflag
        showStatus {}
        exec xdotool key s
    }} {{[status] ne {}} {
        check stereo-off [expr {[status] eq {Stereo off}}] [status]
        showStatus {}
        exec xdotool key s
    }} {{[status] ne {}} {
        check stereo-side-by-side [expr {[status] eq {Stereo on: side by side}}] [status]
        showStatus {}
        exec xdotool key s
    }} {{[status] ne {}} {
        # > with no session file to play.
        showStatus {}
        exec xdotool key greater
    }} {{[status] ne {}} {
        check playback-why [expr {[status] eq "Playback refused: no session file demo.tcl in $work; record one with '*' (it is written to test.tcl) and rename it demo.tcl"}] [status]
        # Help > Messages keeps it with every other refusal.
        set kept [lindex $::messageList end]
        check playback-kept [expr {[lindex $kept 1] eq "refusal" && [lindex $kept 2] eq [status]}] $kept
        # File > Load through its shortcut: a warning shows in the status
        # line and asks for no box.
        exec xdotool key ctrl+o
    }} {{[dialogUp .__tk_filedialog]} {
        exec xdotool type --delay 5 $data/inf.arm
        exec xdotool key Return
    }} {{![winfo exists .__tk_filedialog] && [string match Warning* [status]]} {
        check menu-warned [expr {[status] eq "Warning: $data/inf.arm: $warn_sample"}] [status]
        check menu-no-box [expr {![winfo exists .__tk__messagebox]}]
        # A refusal through the menu: the status line and the box.
        exec xdotool key ctrl+o
    }} {{[dialogUp .__tk_filedialog]} {
        exec xdotool type --delay 5 $data/cut.nc
        exec xdotool key Return
    }} {{[dialogUp .__tk__messagebox]} {
        set detail [expr {[winfo exists .__tk__messagebox] ? [.__tk__messagebox.dtl cget -text] : {}}]
        check menu-box-reason [expr {$detail eq "$data/cut.nc: $refuse_cut"}] $detail
        check menu-refused [expr {[status] eq "Load failed: $data/cut.nc: $refuse_cut"}] [status]
        exec xdotool key Return
    }} {{![winfo exists .__tk__messagebox]} {
        # Help > Messages lists every warning and refusal, oldest first.
        .menubar.help invoke Messages...
        set text [.messages.text get 1.0 end]
        set missing {}
        foreach line [list "Warning: $data/nan.sample: $warn_sample" "Warning: $data/zone99.gutm: $warn_zone" \
                          "Refused: $data/gone.tif: No such file" "Warning: $data/inf.arm: $warn_sample" \
                          "Refused: $data/cut.nc: $refuse_cut"] {
            if {[string first $line $text] < 0} {lappend missing $line}
        }
        check messages-listed [expr {[winfo ismapped .messages] && $missing eq {}}] $missing
        check messages-in-order [expr {[string first nan.sample $text] < [string first merc.tif $text]}]
        # Chatter never reached the status line.
        set chatter {}
        foreach entry $::shown {
            if {[regexp {Loading|Build|Destroy|Converting|Done|Dimensions|Range:|Node size|holes} [lindex $entry 0]]} {
                lappend chatter $entry
            }
        }
        check no-chatter [expr {$chatter eq {}}] $chatter
        puts DONE
        exit 0
    }}
}
TCL
expect_done 30
# The terminal reads as the window did, and keeps the chatter.
for line in "Warning: $data/nan.sample: $warn_sample" "Warning: $data/huge.gdl: $warn_gdl" \
  "Warning: $data/zone99.gutm: $warn_zone" "Load failed: $data/gone.tif: No such file" \
  "Load failed: $data/notes.txt: $refuse_notes" \
  "Playback refused: no session file demo.tcl in $KV_TMP/work; record one with '*' (it is written to test.tcl) and rename it demo.tcl" \
  "This display has no quad-buffer stereo; drawing in mono." "Converting to GUTM..." "Cannot find projection UTM.ZONE99" \
  "Build" "Done Build"; do
  expect_err_line "$line"
done
expect_line "Loading zone99.gutm ... "
expect_out "Warping merc.tif"

# 2. -f: a missing file and a warned one, once the first idle tick loaded it.
for case in "gone.gutm|Load failed: $data/gone.gutm: No such file" "nan.sample|Warning: $data/nan.sample: $warn_sample"; do
  file=${case%%|*}
  want=${case#*|}
  kv_tcl want="$want" -- -f "$data/$file" <<'TCL'
pollSteps {{[.status cget -text] ne {}} {
    check f-status [expr {[.status cget -text] eq $::want}] [.status cget -text]
    exit 0
}}
TCL
  expect_rc 0
  expect_checks 1
  expect_err_line "$want"
done

# 3. The command link: another program's load, then the status line read
#    back the same way.
if start_viewer; then
  send "$IOR" "kv loadobject [list $data/huge.gdl]"
  expect_send 0 ""
  send "$IOR" ".status cget -text"
  expect_send 0 "Warning: $data/huge.gdl: $warn_gdl"
  send "$IOR" "kv loadobject [list $data/rows.grd]"
  send "$IOR" "kv loadobject [list $data/good.nc]"
  send "$IOR" ".status cget -text"
  expect_send 0 "Loaded good.nc"
  stop_viewer
  expect_err_line "Warning: $data/huge.gdl: $warn_gdl"
fi
finish
