#!/usr/bin/env bash
# What the window shows after changes, through screenshots: after a move, the
# refinement at rest draws over the current frame, never over a copy of the
# frame from before the move (no doubled line); "truncateTail" on a vehicle
# shortens its trail on the screen at once; and a curtain's load summary
# prints its origin in full.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
/usr/bin/python3 "$KV_ROOT/data/make_tracks.py" "$data"
printf 'A test vehicle\nAUV\n0 0 0\n' >"$data/auv.vip"
{
  printf 'BEGIN CURTAIN 1.0\nRGB\nNCOLS 3\nZ_STEP 25\nLOCAL_ORIGIN 512345.678 7012345.678 -4500.25\n'
  printf '0.0 0.0 100.0 2 FF0000FF0000\n100.0 0.0 100.0 2 00FF0000FF00\n200.0 0.0 100.0 2 0000FF0000FF\n'
} >"$data/north.ctn"
shots="$KV_TMP/shots"
mkdir -p "$shots"

kv_tcl data="$data" shots="$shots" <<'TCL'
# The screen as it is now: no update first, so no idle pass runs.
proc shotNow {file} { exec sh -c "xwd -root -silent | convert xwd:- [list $file]" }
# Pixels of the widget in a shot that are not the black background.
proc lit {file} {
    lassign [glOrigin] ox oy
    set geometry [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy
    return [exec convert $file -crop $geometry +repage -colorspace Gray -threshold 8% -format {%[fx:int(mean*w*h)]} info:]
}
lassign [glOrigin] ox oy
puts "GEOMETRY [winfo width .glwindow]x[winfo height .glwindow]+$ox+$oy"
.glwindow bgcolor #000000
set widgetVisible -1
kv loadobject $data/track.gdl
set track [lindex [.side.objects get end] end]
kv posable set Window.main xyzphs 18000 14000 -2500 90 0 0.035
afterRefined 1000 {
    snap $shots/before.png
    # A move, then the passes up to the first refinement step: a full
    # redraw, the pass that only waits, the first step.
    kv posable offset Window.main y 4000
    for {set i 0} {$i < 3} {incr i} { .glwindow idleCallBack }
    shotNow $shots/refining.png
    afterRefined 300 {
        snap $shots/rested.png
        kv tellObject $::track hide
        vehicle
    }
}

proc vehicle {} {
    kv loadobject $::data/auv.vip
    set ::auv [lindex [.side.objects get end] end]
    kv posable set Window.main xyzphs 40 0 0 45 0 12
    step 0
}
# The vehicle runs east; its trail grows a ring at each pass.
proc step {i} {
    if {$i <= 40} {
        kv posable set Object.$::auv xyz [expr {$i * 4.0 - 80}] 0 0
        after 20 [list step [expr {$i + 1}]]
        return
    }
    afterRefined 300 {
        snap $::shots/trail.png
        set long [lit $::shots/trail.png]
        kv tellObject $::auv truncateTail 2
        # Nothing else changes: only the sub-command can redraw.
        afterRefined 300 {
            snap $::shots/truncated.png
            set short [lit $::shots/truncated.png]
            check trail-drawn [expr {$long > 2000}] $long
            check truncated-on-screen [expr {$short < 0.6 * $long}] "$long -> $short"
            kv loadobject $::data/north.ctn
            puts DONE
            exit 0
        }
    }
}
TCL
expect_done 2
expect_no_out "bgerror"
expect_line "  local origin = [512345.678, 7012345.678, -4500.25]"

# The old frame's line, where the current frame (at rest) has nothing near:
# during the refinement after the move no pixel of it may be on the screen.
geometry=$(sed -n 's/^GEOMETRY //p' <<<"$KV_OUT")
yellow() { convert "$1" -crop "$geometry" +repage -fx '(r > 0.5 && g > 0.5 && b < 0.35) ? 1 : 0' "$2"; }
count() { convert "$@" -format '%[fx:int(mean*w*h)]' info:; }
yellow "$shots/before.png" "$KV_TMP/y0.png"
yellow "$shots/refining.png" "$KV_TMP/y1.png"
yellow "$shots/rested.png" "$KV_TMP/y2.png"
convert "$KV_TMP/y2.png" -morphology Dilate Disk:12 -negate "$KV_TMP/far.png"
convert "$KV_TMP/y0.png" "$KV_TMP/far.png" -compose Multiply -composite "$KV_TMP/old.png"
old=$(count "$KV_TMP/old.png")
stale=$(count "$KV_TMP/y1.png" "$KV_TMP/old.png" -compose Multiply -composite)
checks=$((checks + 1))
if [ "${old:-0}" -lt 300 ] || [ "${stale:-1}" -gt $((old / 50)) ]; then
  echo "FAIL: the frame from before the move shows while refining: $stale of its $old line pixels"
  failures=$((failures + 1))
fi
[ -n "${KV_SHOTS:-}" ] && cp "$shots"/*.png "$KV_SHOTS"/
finish
