#!/usr/bin/env bash
# The demo scene as run.sh opens it: the seafloor with the chart, the
# scene's current texture, draped over it through its world file, and the
# survey objects and photographs, all made by the data/ scripts.
. "$(dirname "$0")/lib.sh"
kv_conf "$KV_TMP/ui"
export KORVEL3D="$KV_TMP/ui"
data="$KV_TMP/data"
mkdir -p "$data"
/usr/bin/python3 "$KV_ROOT/data/make_seafloor.py" "$data"
/usr/bin/python3 "$KV_ROOT/data/make_chart.py" "$data"
/usr/bin/python3 "$KV_ROOT/data/make_photos.py" "$data"
/usr/bin/python3 "$KV_ROOT/data/make_survey.py" "$data"
/usr/bin/python3 "$KV_ROOT/data/make_tracks.py" "$data"
cp "$KV_ROOT/data/demo.zeb" "$KV_ROOT/data/demo_view.tcl" "$KV_ROOT/data/seafloor.grid" "$KV_ROOT/data/seafloor.lat" "$data/"
shots="$KV_TMP/shots"
mkdir -p "$shots"
kv_run "source [list $KV_ROOT/tests/e2e/lib.tcl]
proc bgerror {m} { puts \"bgerror: \$m\" }
afterRefined 2500 {
    snap $shots/demo.png
    # The chart alone, without the photographs' magenta placeholders.
    kv tellObject photos hide
    afterRefined 300 {
        snap $shots/chart.png
        set textures [.side.textures get 0 end]
        check draped [expr {[lsearch -glob \$textures {*chart.tfw}] >= 0}] \$textures
        # The chart's 5 km grid lines are magenta: some of the terrain shows
        # red and blue well above green, which neither the chart's blue tints
        # nor the colour table's depth colours do.
        lassign [glOrigin] ox oy
        set w [winfo width .glwindow]
        set h [winfo height .glwindow]
        set magenta [exec convert $shots/chart.png -crop \${w}x\${h}+\$ox+\$oy +repage -fx {(r > g + 0.08 && b > g + 0.08) ? 1 : 0} -format %\[fx:mean\] info:]
        check grid-lines [expr {\$magenta > 0.004}] \$magenta
        check photos [expr {[catch {kv tellObject photos image activate 3} r] == 0}] \$r
        puts DONE
        exit 0
    }
}" -f "$data/demo.zeb"
expect_checks 3
expect_line DONE
expect_err_line "Loading $data/chart.tif"
expect_out "INFO: Loading texture"
cp "$shots/demo.png" "${KV_BUILD:-$KV_TMP}/demo.png" 2>/dev/null || true
finish
