#!/usr/bin/env bash
# Every example of README.md and the docs/ pages, taken from the pages
# themselves (readme_examples.py) and used as a user would: the files are loaded as written, the shell lines
# run, the Tcl lines typed into the viewer with their answers compared with
# the comments that give them; what the window then shows is checked (the
# status line's text, values read back, the colours on the screen).  A mark
# without a check here fails, and so does a check whose example is gone, so
# the text and the program cannot part.
. "$(dirname "$0")/lib.sh"
kv_conf "$KV_TMP/ui"
export KORVEL3D="$KV_TMP/ui"
ex="$KV_TMP/ex"
mkdir -p "$ex"

pages=("$KV_ROOT/README.md" "$KV_ROOT"/docs/*.md)
names=$(/usr/bin/python3 "$KV_ROOT/tests/e2e/readme_examples.py" "$ex" "${pages[@]}")
checks=$((checks + 1))
if [ -z "$names" ]; then
  echo "FAIL: no example found in README.md or docs/"
  failures=$((failures + 1))
fi

# The examples' folder stands for the source tree where the README's lines
# name its folders: build/ is the built programs, ui/ the user interface,
# data/ the data's generators.
ln -s "$KV_BUILD" "$ex/build"
ln -s "$KV_ROOT/ui" "$ex/ui"
ln -s "$KV_ROOT/data" "$ex/data"

# The shell examples, as written, in the examples' folder; what each prints
# is kept beside it (NAME.out) for its check.  Those of a phase of their own
# (link-, start-, demo-) run below.  Not marked, as the CI runs them itself:
# the ./run.sh and ./test.sh lines, fuzz/run.sh and fuzz/viewer_fuzz.py (by
# hand, for minutes); nor the decoder's "Load failed" lines (what the viewer
# prints, not what a user types) and the layers' diagram.
for script in $(grep '\.sh$' <<<"$names" | grep -v '^\(link\|start\|demo\)-'); do
  checks=$((checks + 1))
  if ! (cd "$ex" && bash "$script") >"$ex/$script.out" 2>&1; then
    echo "FAIL: the README's $script does not run: $(cat "$ex/$script.out")"
    failures=$((failures + 1))
  fi
done

# The heads of the demo's files are what the generators write.
for head in $(grep '^head-of/' <<<"$names"); do
  file=${head#head-of/}
  mkdir -p "$KV_TMP/demo"
  case $file in
    data/chart.tfw) generator=make_chart.py ;;
    *) generator=make_tracks.py ;;
  esac
  /usr/bin/python3 "$KV_ROOT/data/$generator" "$KV_TMP/demo" >/dev/null
  checks=$((checks + 1))
  lines=$(wc -l <"$ex/$head")
  if ! head -n "$lines" "$KV_TMP/demo/$(basename "$file")" | cmp -s - "$ex/$head"; then
    echo "FAIL: the README's head of $file differs from what the generator writes"
    diff <(head -n "$lines" "$KV_TMP/demo/$(basename "$file")") "$ex/$head"
    failures=$((failures + 1))
  fi
done

# The pages as Markdown (each Contents list its headings, tables unbroken,
# links to files and headings that exist) and their figures, each row of a
# marked table a row of its results file, figure by figure as bench_tables.py
# matches them (readme_examples.py --check says what it checks).
problems=$(/usr/bin/python3 "$KV_ROOT/tests/e2e/readme_examples.py" --check "${pages[@]}" 2>&1)
checks=$((checks + 1))
if [ -n "$problems" ]; then
  echo "FAIL: the pages as written:"
  echo "$problems"
  failures=$((failures + 1))
fi

# The benchmarks' figures on every page that quotes them (README.md and the
# pages under docs/) are their results files': each row of each benchmark
# table, figure by figure, in the row of the same name in the RESULTS.md
# named before it (bench_tables.py).
for page in "$KV_ROOT/README.md" "$KV_ROOT"/docs/*.md; do
  [ -e "$page" ] || continue
  checks=$((checks + 1))
  if ! bench=$(/usr/bin/python3 "$KV_ROOT/tests/e2e/bench_tables.py" "$page" "$KV_ROOT"); then
    echo "FAIL: the benchmark figures of ${page#"$KV_ROOT"/} are not their results files':"
    echo "$bench" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
done

# The check itself finds a figure that is not its results file's: a page
# and a results file of its own, each kind of figure right and then wrong.
mkdir -p "$KV_TMP/tables/bench/x"
cat >"$KV_TMP/tables/bench/x/RESULTS.md" <<'RESULTS'
On 4 cores.
```
| nodes | load | vertices | ratio | peak |
|---|---|---|---|---|
| 512^2 | 0.012 s | 4772232 | 6.32 x | 21 |
| 2048^2 | 0.061 s | 1443434 | 8.83 x | 65 |

| nodes | frame | full |
|---|---|---|
| 512^2 | 5.3 | 44 (257 passes) |
```
RESULTS
# table_page ROW ROW: the check's findings on a page of one table of the
# two rows, under a paragraph naming the results file above.
table_page() {
  printf '%s\n' "# Figures" "" "From \`bench/x/RESULTS.md\`, a shared 4-core machine:" "" \
    "| nodes | load | vertices | ratio, frame / full |" "|---|---|---|---|" "$1" "$2" >"$KV_TMP/tables/page.md"
  /usr/bin/python3 "$KV_ROOT/tests/e2e/bench_tables.py" "$KV_TMP/tables/page.md" "$KV_TMP/tables"
}
good1='| 512² | 0.01 s | 4.8 M | 6.3 ×, 5.3 ms / 44 ms, 257 passes |'
good2='| 2048² | 0.06 s | 1443434 | 8.83 x |'
while IFS='#' read -r what row1 row2; do
  checks=$((checks + 1))
  found=$(table_page "$row1" "$row2")
  rc=$?
  if [ "$what" = right ]; then
    if [ $rc -ne 0 ] || [ -n "$found" ]; then
      echo "FAIL: the table check refused the results file's own figures [$row1 / $row2]: $found"
      failures=$((failures + 1))
    fi
  elif [ $rc -ne 1 ] || ! grep -qF -- "$what" <<<"$found"; then
    echo "FAIL: the table check let through [$row1 / $row2] (expected [$what], got [$found])"
    failures=$((failures + 1))
  fi
done <<ROWS
right#$good1#$good2
row 512^2: 0.02 s#${good1/0.01 s/0.02 s}#$good2
row 512^2: 4.7 M#${good1/4.8 M/4.7 M}#$good2
row 512^2: 6.4 x#${good1/6.3/6.4}#$good2
row 512^2: 6.3 x, 5.3 ms / 45 ms#${good1/44 ms/45 ms}#$good2
row 512^2: 6.3 s#${good1/0.01 s/6.3 s}#$good2
row 512^2: 21 s#${good1/0.01 s/21 s}#$good2
row 2048^2: 1443435#$good1#${good2/1443434/1443435}
row 4096^2 is not in#$good1#${good2/2048²/4096²}
ROWS
# Rows of the same name are told apart by their key cells (the streams
# here): each page row is one row of the file, and its figures are that
# row's, not its namesake's.
mkdir -p "$KV_TMP/tables/bench/y"
printf '%s\n' '| soundings | streams | frame |' '|---|---|---|' '| 1M | 1 | 2.5 |' '| 1M | 8 | 2.8 |' \
  >"$KV_TMP/tables/bench/y/RESULTS.md"
for what in right 'row 1M: 2.8 is not in'; do
  mine='| 1M | 1 | 2.5 |'
  [ "$what" = right ] || mine='| 1M | 1 | 2.8 |'
  printf '%s\n' "# Frames" "" "From \`bench/y/RESULTS.md\`:" "" '| soundings | streams | frame |' '|---|---|---|' \
    "$mine" '| 1M | 8 | 2.8 |' >"$KV_TMP/tables/page.md"
  checks=$((checks + 1))
  found=$(/usr/bin/python3 "$KV_ROOT/tests/e2e/bench_tables.py" "$KV_TMP/tables/page.md" "$KV_TMP/tables")
  if { [ "$what" = right ] && [ -n "$found" ]; } || { [ "$what" != right ] && ! grep -qF -- "$what" <<<"$found"; }; then
    echo "FAIL: the table check on rows of the same name [$mine] (expected [$what], got [$found])"
    failures=$((failures + 1))
  fi
done
table_page "$good1" "$good2" >/dev/null
sed -i 's/4-core machine/5-core machine/' "$KV_TMP/tables/page.md"
checks=$((checks + 1))
found=$(/usr/bin/python3 "$KV_ROOT/tests/e2e/bench_tables.py" "$KV_TMP/tables/page.md" "$KV_TMP/tables")
if ! grep -qF "5-core machine is not the results file's" <<<"$found"; then
  echo "FAIL: the table check let through another machine: [$found]"
  failures=$((failures + 1))
fi

# The pages' check of marked figures (readme_examples.py --check) takes the
# same rule for a table's figures, and adds its own: a figure in the text
# after a mark is the file's, and on a page of benchmarks every table is
# marked and no figure comes before a mark.  A page of its own, right and
# then with each fault.
mkdir -p "$KV_TMP/tables/docs"
# docs_page PROSE ROW TABLE2: the docs check's findings on a benchmarks page
# whose marked paragraph says PROSE over a table of good2 and ROW, followed
# by TABLE2 (a table of its own, with or without its mark).
docs_page() {
  printf '%s\n' "# Benchmarks" "" "## Figures" "" "<!-- figures: bench/x/RESULTS.md -->" "" "$1" "" \
    "<!-- figures: bench/x/RESULTS.md -->" "" "| nodes | load | vertices | ratio |" "|---|---|---|---|" \
    "$good2" "$2" "" "$3" "" "| nodes | frame |" "|---|---|" "| 512² | 5.3 |" >"$KV_TMP/tables/docs/benchmarks.md"
  /usr/bin/python3 "$KV_ROOT/tests/e2e/readme_examples.py" --check --root "$KV_TMP/tables" "$KV_TMP/tables/docs/benchmarks.md"
}
prose='Loading 512² takes 0.012 s, from `bench/x/RESULTS.md`.'
row='| 512² | 0.01 s | 4.8 M | 6.3 × |'
mark='<!-- figures: bench/x/RESULTS.md -->'
while IFS='#' read -r what text row2 table2; do
  checks=$((checks + 1))
  found=$(docs_page "$text" "$row2" "$table2")
  if [ "$what" = right ]; then
    if [ -n "$found" ]; then
      echo "FAIL: the pages' check refused the results file's own figures [$text / $row2]: $found"
      failures=$((failures + 1))
    fi
  elif ! grep -qF -- "$what" <<<"$found"; then
    echo "FAIL: the pages' check let through [$text / $row2 / $table2] (expected [$what], got [$found])"
    failures=$((failures + 1))
  fi
done <<ROWS
right#$prose#$row#$mark
row 512^2: 0.02 s is not in#$prose#${row/0.01 s/0.02 s}#$mark
row 512^2: 6.4 x is not in#$prose#${row/6.3/6.4}#$mark
row 4096^2 is not in#$prose#${row/512²/4096²}#$mark
the figure 0.013 s is not in bench/x/RESULTS.md#${prose/0.012 s/0.013 s}#$row#$mark
the figure 6 ms is not in bench/x/RESULTS.md#$prose 2048² takes 0.061 s, 6 ms more.#$row#$mark
a table of figures without the mark of its results file#$prose#$row#Not marked.
ROWS
docs_page "$prose" "$row" "$mark" >/dev/null
sed -i '5s/.*/Loading takes 0.012 s./' "$KV_TMP/tables/docs/benchmarks.md"
checks=$((checks + 1))
found=$(/usr/bin/python3 "$KV_ROOT/tests/e2e/readme_examples.py" --check --root "$KV_TMP/tables" "$KV_TMP/tables/docs/benchmarks.md")
if ! grep -qF "the figure 0.012 s has no results file" <<<"$found"; then
  echo "FAIL: the pages' check let through a figure before any mark: [$found]"
  failures=$((failures + 1))
fi

# A photograph for the collection example, which names the demo's own.
mkdir -p "$ex/photos"
convert -size 64x48 gradient:red-blue "$ex/photos/photo_0.ppm"

cat >"$KV_TMP/checks.tcl" <<'TCL'
cd $ex
set widgetVisible 0

# ---- how the checks look ----------------------------------------------

proc status {} {return [.status cget -text]}

# Loads file into an empty scene as the README says (kv loadobject), frames
# it and takes a shot of the screen; answers the status line's text.
proc openAlone {file {frame 1}} {
    clearAll
    kv loadobject $file
    set shown [status]
    if {$frame} {.glwindow frame}
    pause 1500
    snap $::shot
    return $shown
}

# The share of the 3-D window's pixels in the last shot for which the
# condition on r, g and b (0 to 1) holds.
proc share {condition} {
    lassign [glOrigin] x y
    set geometry [winfo width .glwindow]x[winfo height .glwindow]+$x+$y
    return [exec convert $::shot -crop $geometry +repage -fx "($condition)?1:0" -format {%[fx:mean]} info:]
}
proc shows {name condition {least 0.002}} {
    set s [share $condition]
    check $name [expr {$s >= $least}] "share $s of the window"
}
set ::shot $ex/shot.png
set ::lit {r+g+b>0.15}
set ::red {r>0.45&&g<0.2&&b<0.2}
set ::yellow {r>0.55&&g>0.55&&b<0.3}
set ::magenta {r>0.35&&b>0.35&&g<0.2}
# Draped colours are shaded by the light, so they are told by their
# proportions.
set ::redLine {r>0.15&&r>2*g&&r>2*b}
set ::blueLine {b>0.15&&b>2*r&&b>2*g}
set ::grey {r>0.3&&abs(r-b)<0.06&&abs(r-g)<0.06}
set ::sand {r>0.2&&r>1.15*b&&g>b}

# Loads file alone and checks that the status line says it loaded; framed
# also frames it and takes a shot.
proc loaded {file {frame 0}} {
    set shown [openAlone $file $frame]
    check loaded-$file [expr {$shown eq "Loaded $file"}] $shown
}
proc framed {file} {loaded $file 1}

# Types a Tcl example into the viewer command by command; a command
# followed by ";# TEXT" must answer TEXT (for "puts [X]", X's answer).
proc runExample {file} {
    set f [open $file]
    set text [read $f]
    close $f
    set command {}
    set n 0
    foreach line [split $text \n] {
        append command $line \n
        if {![info complete $command]} continue
        set expected {}
        set hasExpected [regexp {^(.*?);#\s*(.*?)\s*$} [string trimright $command \n] -> command expected]
        set command [string trim $command]
        if {$command ne {}} {
            incr n
            if {[regexp {^puts \[(.*)\]$} $command -> inner]} {set command $inner}
            set failed [catch {uplevel #0 $command} answer]
            if {$failed} {
                check $file-$n-runs 0 "$command: $answer"
            } elseif {$hasExpected} {
                check $file-$n [expr {$answer eq $expected}] "$command answered <$answer>, the README says <$expected>"
            }
        }
        set command {}
    }
    check $file-typed [expr {$n > 0}] $n
}

# ---- one check for each example ---------------------------------------

proc example:hills.gutm {} {
    set shown [openAlone hills.gutm]
    check loaded-hills [expr {$shown eq {Loaded hills.gutm}}] $shown
    shows hills-drawn $::lit 0.01
}
proc example:getat.tcl {} {clearAll; runExample getat.tcl}
proc example:partial.gutm {} {
    loaded partial.gutm
    set heights {}
    foreach {x y} {0 0 100 0 300 0 0 100 100 100 200 100} {lappend heights [kv tellObject partial_gutm getat $x $y]}
    check partial-heights [expr {$heights eq {-10000000.000000 950.000000 980.000000 920.000000 940.000000 -10000000.000000}}] $heights
}
proc example:geo.gutm {} {
    loaded geo.gutm
    set origin [list [kv getOrigin x] [kv getOrigin y] [kv getOrigin z]]
    check geo-origin [expr {[near [lindex $origin 0] 500000 0.01] && [near [lindex $origin 1] 6985589.21 0.01]
                            && [lindex $origin 2] == 99}] $origin
    set corner [kv tellObject geo_gutm getat 0 0]
    check geo-corner-hole [expr {$corner == -10000000}] $corner
    # Over the grid's nodes (200 m apart) the answers run as the page says.
    set heights {}
    for {set y 0} {$y <= 2400} {incr y 200} {
        for {set x 0} {$x <= 1800} {incr x 200} {
            set h [kv tellObject geo_gutm getat $x $y]
            if {$h > -10000000} {lappend heights $h}
        }
    }
    set low [tcl::mathfunc::min {*}$heights]
    set high [tcl::mathfunc::max {*}$heights]
    check geo-heights [expr {[llength $heights] > 20 && [near $low 5.13 0.005] && [near $high 30.63 0.005]}] \
        "[llength $heights] nodes from $low to $high"
}
# The README says these draw no surface: the same view that shows the
# patch's shows nothing of theirs.
proc streamView {file} {
    clearAll
    kv loadobject $file
    set shown [status]
    pause 1500
    kv posable set .Posable.Window.main xyzhprs 3 -10 10 0 -45 0 10
    pause 1500
    snap $::shot
    return $shown
}
proc example:survey.sss {} {
    set shown [streamView survey.sss]
    check loaded-survey.sss [expr {$shown eq {Loaded survey.sss}}] $shown
    set s [share $::lit]
    check survey-no-surface [expr {$s < 0.0005}] "share $s"
}
# The soundings of survey.xyz, depths positive down, become heights in the
# cells where they lie (2 m), relative to the first one, the scene's origin.
proc example:survey.xyz {} {
    clearAll
    kv loadobject survey.sss
    pause 1000
    set origin [list [kv getOrigin x] [kv getOrigin y] [kv getOrigin z]]
    check survey-origin [expr {$origin eq {500010.000000 7000010.000000 -3520.500000}}] $origin
    set heights [lmap {x y} {0 0 2.5 0 5 1} {kv tellObject survey_sss getat $x $y}]
    check survey-heights [expr {$heights eq {0.000000 -0.500000 0.700000}}] $heights
}
proc example:patch.sss {} {
    set shown [streamView patch.sss]
    check loaded-patch.sss [expr {$shown eq {Loaded patch.sss}}] $shown
    # The patch, 6 m square from the first sounding (the scene's origin),
    # is a small part of the window but most of the 40 pixels square round
    # its middle.
    lassign [.glwindow plotPoint world 3 3 -0.75] sx sy
    lassign [glOrigin] x y
    set geometry 40x40+[expr {$x + int($sx) - 20}]+[expr {$y + int($sy) - 20}]
    set s [exec convert $::shot -crop $geometry +repage -fx "($::lit)?1:0" -format {%[fx:mean]} info:]
    check patch-surface [expr {$s >= 0.15}] "share $s round its middle"
}
# The patch's soundings, heights as given, in 2 m cells from the first.
proc example:patch.xyz {} {
    clearAll
    kv loadobject patch.sss
    pause 1000
    set heights [lmap {x y} {0 0 6 0 2 6 6 6} {kv tellObject patch_sss getat $x $y}]
    check patch-heights [expr {$heights eq {0.000000 -1.500000 -0.500000 -1.500000}}] $heights
}
proc example:ship.sws {} {
    loaded ship.sws
    set rows [.side.objects get 0 end]
    check ship.sws-name [regexp {^[0-9]+ - ship_sws$} [lindex $rows end]] $rows
}
# Both swaths of ship.swaths, each sounding's height where it lies, from
# the first vessel position.
proc example:ship.swaths {} {
    clearAll
    kv loadobject ship.sws
    pause 1000
    set heights [lmap {x y} {0 -20 0 0 0 20 10 -10 10 10} {kv tellObject ship_sws getat $x $y}]
    check ship-heights [expr {$heights eq {-3500.000000 -3502.500000 -3498.000000 -3501.000000 -3499.500000}}] $heights
}
# A sonar export is named as every file's object is (its dot an
# underscore), reached by that name and by its id, and its origin is the SOL
# line's.
proc example:export.pts {} {
    loaded export.pts
    set rows [.side.objects get 0 end]
    check export.pts-name [regexp {^[0-9]+ - export_pts$} [lindex $rows end]] $rows
    set rc [catch {kv tellObject export_pts list} answer]
    check export.pts-told [expr {$rc == 0}] $answer
    set rc [catch {kv hideobject [lindex [lindex $rows end] 0]} answer]
    check export.pts-by-id [expr {$rc == 0}] $answer
    set origin [list [kv getOrigin x] [kv getOrigin y]]
    check export.pts-origin [expr {$origin eq {500000.000000 7000000.000000}}] $origin
}
# Latitude and longitude scaled by 100000, not projected.
proc example:track.asc {} {
    loaded track.asc
    set origin [list [kv getOrigin x] [kv getOrigin y]]
    check track.asc-scaled [expr {[near [lindex $origin 0] 6312500 0.1] && [near [lindex $origin 1] 1510100 0.1]}] $origin
}
proc example:sites.point {} {
    framed sites.point
    # Small markers far apart: a cone and a stick each, R a light red.
    shows sites.point-red {r>0.45&&g<0.3&&b<0.3} 0.0001
    shows sites.point-yellow $::yellow 0.00005
    # A click on the first marker shows its text in the object panel.
    lassign [.glwindow plotPoint world 10800 21000 3319] sx sy
    exec xdotool mousemove --sync [expr {[winfo rootx .glwindow] + int($sx)}] [expr {[winfo rooty .glwindow] + int($sy)}] click 1
    pause 1000
    exec xdotool mousemove 5 [expr {[winfo screenheight .] - 5}]
    set info [.side.info get 1.0 end]
    check sites.point-text [string match "Seamount North\n*" $info] $info
}
proc example:fan.strip {} {
    framed fan.strip
    shows fan-drawn $::lit 0.01
}
proc example:path.tube {} {
    framed path.tube
    shows tube-orange {r>0.5&&g>0.2&&g<0.75&&b<0.25}
}
# Placed where its file says: the first object, it gives the scene its origin.
proc example:probe.sample {} {
    loaded probe.sample
    set origin [list [kv getOrigin x] [kv getOrigin y] [kv getOrigin z]]
    check probe.sample-place [expr {$origin eq {518000.000000 7015000.000000 -3300.000000}}] $origin
}
# The share of the 3-D window's pixels that differ between two shots.
proc changed {a b} {
    lassign [glOrigin] x y
    set geometry [winfo width .glwindow]x[winfo height .glwindow]+$x+$y
    return [exec convert $a $b -compose difference -composite -crop $geometry +repage -threshold 2% \
                -format {%[fx:mean]} info:]
}
proc example:dive.screen {} {
    framed dive.screen
    shows screen-picture {r+g+b>0.3} 0.01
    # A movie starts stopped: its picture stays.
    set first [file rootname $::shot]-a.png
    file rename -force $::shot $first
    pause 1000
    snap $::shot
    set still [changed $first $::shot]
    check movie-starts-stopped [expr {$still == 0}] "a share of $still changed"
    kv tellObject dive_screen play
    pause 500
    snap $first
    pause 1000
    snap $::shot
    set moving [changed $first $::shot]
    check movie-plays [expr {$moving > 0.002}] "a share of $moving changed"
    kv tellObject dive_screen stop
}
proc example:movies.sh {} {check movies-made [expr {[file size dive.mpg] > 1000 && [file exists dive_right.mpg]}] {}}
proc example:water.ctn {} {
    framed water.ctn
    shows curtain-red-sample $::red 0.0005
    shows curtain-blue-samples {b>0.5&&r<0.25} 0.005
}
proc example:box.cga {} {
    framed box.cga
    shows box-yellow-lines $::yellow 0.0005
}
proc example:ship.vip {} {
    clearAll
    kv loadobject hills.gutm
    kv loadobject ship.vip
    check loaded-ship.vip [expr {[status] eq {Loaded ship.vip}}] [status]
    set rows [.side.objects get 0 end]
    check vip-name [regexp {^([0-9]+) - Vip_\1$} [lindex $rows end]] $rows
}
proc example:noref.sh {} {
    loaded-refused flat.nc "has no georeference (GDAL gives it no geotransform), so it has no place in the scene"
}
proc loaded-refused {file reason} {
    set shown [openAlone $file 0]
    check refused-$file [expr {$shown eq "Load failed: $file: $reason"}] $shown
}
# Until clicked, the billboard is a magenta placeholder.
proc example:photos.img {} {
    framed photos.img
    shows photos.img-placeholder $::magenta 0.01
}
proc example:rov.img {} {
    framed rov.img
    set answer [kv tellObject rov_img image activate 0]
    pause 1500
    snap $::shot
    check rov-activated [expr {$answer eq {}}] $answer
    # The RGBHCI picture: white, black and greys side by side.
    shows rov-white {r>0.9&&g>0.9&&b>0.9} 0.005
    shows rov-grey {abs(r-g)<0.03&&abs(g-b)<0.03&&r>0.35&&r<0.65} 0.002
}
proc example:grey.sh {} {check grey.rgbhci-written [expr {[file size grey.rgbhci] == 24}] [file size grey.rgbhci]}
proc example:loadobject.tcl {} {clearAll; runExample loadobject.tcl}
# The page's userEvent hears a real click on a site of sites.gdp (over
# hills.gutm, framed), as a user's button 1 gives it.
proc example:userevent.tcl {} {
    set saved [list [info args userEvent] [info body userEvent]]
    runExample userevent.tcl
    clearAll
    kv loadobject hills.gutm
    kv loadobject sites.gdp
    .glwindow frame
    pause 1500
    lassign [.glwindow plotPoint world 100 50 1100] sx sy
    exec xdotool mousemove --sync [expr {[winfo rootx .glwindow] + int($sx)}] [expr {[winfo rooty .glwindow] + int($sy)}] click 1
    pause 1000
    exec xdotool mousemove 5 [expr {[winfo screenheight .] - 5}]
    check userevent-shown [regexp {^objectSelected \.Posable\.Object\.sites_gdp [0-9]+$} [status]] "[status] (clicked at $sx $sy)"
    proc userEvent {*}$saved
}
proc example:buildscene.tcl {} {
    clearAll
    runExample buildscene.tcl
    set f [open listing.txt]
    set listing [read $f]
    close $f
    check buildscene-listing [expr {$listing eq "textures\nobjects\nhills.gutm hills_gutm default\n"}] $listing
    check savescene-file [file exists hills.zeb] {}
}
# The textures are checked through the scene that drapes them.
proc example:depths.clut {} {check depths.clut-in-tiles.zeb [file exists depths.clut] {}}
proc example:squares.grid {} {check squares.grid-in-tiles.zeb [file exists squares.grid] {}}
proc example:strokes.lat {} {check strokes.lat-in-tiles.zeb [file exists strokes.lat] {}}

# Double-clicks a texture of the Textures list with the real pointer, as
# the README says, and takes a shot once it is draped.
proc doubleClickTexture {name} {
    set rows [.side.textures get 0 end]
    set index [lsearch -glob $rows "* - $name"]
    .side.textures see $index
    update
    lassign [.side.textures bbox $index] x y w h
    set rx [expr {[winfo rootx .side.textures] + $x + 10}]
    set ry [expr {[winfo rooty .side.textures] + $y + $h / 2}]
    exec xdotool mousemove $rx $ry click --repeat 2 --delay 100 1
    pause 1500
    # The pointer leaves the 3-D window's picture alone.
    exec xdotool mousemove 5 [expr {[winfo screenheight .] - 5}]
    pause 500
    snap [set ::shot [file rootname $::shot]-$name.png]
}
proc example:tiles.zeb {} {
    framed tiles.zeb
    # The grid, shaded by the light: its dark red border and blue subgrid
    # lines over white.
    shows grid-red-border $::redLine 0.0002
    shows grid-blue-lines $::blueLine 0.00005
    shows grid-white $::grey 0.002
    # The lattice: navy strokes on sand, and no grid.
    doubleClickTexture strokes.lat
    shows lattice-sand $::sand 0.005
    shows lattice-strokes {b>0.1&&b>1.8*r} 0.0002
    set border [share $::redLine]
    check lattice-no-grid-border [expr {$border < 0.0001}] $border
    # The colour table: dark blue low, sand above -3500.
    doubleClickTexture depths.clut
    shows clut-deep-blue {b>0.2&&b>1.5*r} 0.002
    shows clut-sand-top $::sand 0.001
}
# Two textures of one name: both listed, the second warned of in the status
# line, and the hills take the first, the colour table (dark blue low), not
# the grid (its dark red border).
proc example:twice.zeb {} {
    set shown [openAlone twice.zeb]
    check twice-warned [expr {$shown eq {Warning: squares.grid: a texture named "ocean" is loaded already: object lines that name "ocean" take the first one}}] $shown
    set rows [.side.textures get 0 end]
    check twice-both-listed [expr {[lsearch -glob $rows {* - depths.clut}] >= 0
                                   && [lsearch -glob $rows {* - squares.grid}] >= 0}] $rows
    shows twice-table-blue {b>0.2&&b>1.5*r} 0.002
    set border [share $::redLine]
    check twice-not-the-grid [expr {$border < 0.0001}] $border
}
proc example:sites.gdp {} {
    framed sites.gdp
    shows sites-red $::red 0.0005
    shows sites-yellow $::yellow 0.0005
}
proc example:line.gdl {} {
    framed line.gdl
    shows line-yellow $::yellow 0.0002
}
proc example:sheet.gdt {} {
    framed sheet.gdt
    shows sheet-magenta $::magenta 0.01
}
# The usage texts, as the sub-commands without their words answer them.
foreach word {posable projection animator address} {
    proc example:usage-$word.txt {} [string map [list WORD $word] {
        set f [open usage-WORD.txt]
        set text [string trim [read $f]]
        close $f
        catch {kv WORD} answer
        check usage-WORD [expr {[string trim $answer] eq $text}] "kv WORD answers <$answer>"
    }]
}
# Each object answers list with the words the page gives for its kind:
# loaded from an example file of that extension, or made by newobject.
proc example:tell-words.txt {} {
    set f [open tell-words.txt]
    set rows [split [string trim [read $f]] \n]
    close $f
    foreach row $rows {
        regexp {^(\S+): (.*)$} $row -> kind words
        clearAll
        set files [lsort [glob -nocomplain *.$kind]]
        if {$files ne {}} {
            kv loadobject [lindex $files 0]
        } else {
            kv newobject $kind made$kind
        }
        until {[.side.objects size] > 0}
        set name [lindex [lindex [.side.objects get 0 end] end] 2]
        set rc [catch {kv tellObject $name list} answer]
        check tell-words-$kind [expr {$rc == 0 && $answer eq $words}] "$name answers <$answer>"
    }
    check tell-words-rows [expr {[llength $rows] >= 15}] [llength $rows]
}
# The heads of the demo's files are compared on the shell side.
proc example:head-of/data/sites.gdp {} {}
proc example:head-of/data/chart.tfw {} {}

# ---- claims of the text ------------------------------------------------

proc claims {} {
    # A grid written on one line, as the README warns, is refused.
    set f [open oneline.grid w]
    puts $f "BEGIN GRID 1.0\nIMAGE 128 128 0.9 0.9 0.8"
    close $f
    loaded-refused oneline.grid \
        "Invalid field 128 in grid description file: a number where a keyword belongs (IMAGE takes no more)!"
    # "kv alone lists them (all but newobject, openobject, saveimage,
    # savefile and texturestore)".
    catch {kv} listing
    set words [lrange $listing 5 end]
    foreach word {posable loadobject tellObject projection animator address buildscene} {
        check kv-lists-$word [expr {$word in $words}] $words
    }
    foreach word {newobject openobject saveimage savefile texturestore} {
        check kv-omits-$word [expr {$word ni $words}] $words
    }
    # The reference's table of sub-commands holds every one the command
    # takes (those kv lists and the five it does not), and no other.
    set f [open [file join $::env(KV_ROOT) docs scripting.md]]
    set rows [lmap line [split [read $f] \n] {expr {[regexp {^\| `([a-zA-Z]+)` \|} $line -> w] ? $w : [continue]}}]
    close $f
    set table [lrange $rows 0 [expr {[lsearch -exact $rows setTransparentBlendThreshold] + 3}]]
    foreach word [concat $words {newobject openobject saveimage savefile texturestore}] {
        check reference-has-$word [expr {$word in $table}] $table
    }
    foreach word $table {
        catch {kv $word} answer
        check reference-$word-is-a-sub-command [expr {![string match "kv: Unknown option*" $answer]}] $answer
    }
    # "kv loadobject FILE loads it and leaves the view where it is"; opened
    # by itself (kv openobject) it comes up framed.
    clearAll
    kv posable set Window.main xyz 0 0 0
    set before [pose Window.main xyz]
    kv loadobject hills.gutm
    # Listed, and given the time a framing takes below, the view stays.
    until {[.side.objects size] > 0}
    pause 500
    check loadobject-keeps-the-view [expr {[pose Window.main xyz] eq $before}] "$before / [pose Window.main xyz]"
    clearAll
    kv posable set Window.main xyz 0 0 0
    kv openobject hills.gutm
    until "\[pose Window.main xyz\] ne [list $before]"
    check openobject-frames [expr {[pose Window.main xyz] ne $before}] "$before / [pose Window.main xyz]"
}

# ---- the examples of the demo scene (a run of their own) ----------------

proc example:demo-textures.txt {} {
    set f [open demo-textures.txt]
    set rows [split [string trimright [read $f] \n] \n]
    close $f
    set listed [.side.textures get 0 end]
    check demo-textures-list [expr {$listed eq $rows}] "the list holds <$listed>, the README says <$rows>"
}
# The rider carries the view along the track.
proc example:demo-ride.tcl {} {
    runExample demo-ride.tcl
    pause 300
    set before [pose Window.main xyz]
    pause 1500
    set after [pose Window.main xyz]
    check ride-moves-the-view [expr {$before ne $after}] "$before / $after"
    kv animator delete ride
}
# Each index line, typed as it stands, moves the wrapper.
proc typedLines {file} {
    set f [open $file]
    set lines [split [string trim [read $f]] \n]
    close $f
    set poses [list [pose rider xyz]]
    foreach line $lines {
        if {[catch {uplevel #0 $line} message]} {check $file-runs 0 "$line: $message"}
        lappend poses [pose rider xyz]
    }
    return $poses
}
# The demo track's records, each x y z from its origin (the scene's).
proc trackRecords {} {
    set f [open [file join $::data track.gdl]]
    set lines [split [read $f] \n]
    close $f
    set at [lsearch -glob $lines {NEW *}]
    return [lmap line [lrange $lines [expr {$at + 1}] end] {expr {[llength $line] == 3 ? $line : [continue]}}]
}
proc samePlace {a b} {
    foreach p $a q $b {if {![near $p $q 0.05]} {return 0}}
    return 1
}
# Each index line puts the wrapper where the page says: half-way between
# records 12 and 13, on the last record, on record 40.
proc example:demo-index.tcl {} {
    lassign [typedLines demo-index.tcl] start half last forty
    set records [trackRecords]
    set between [lmap p [lindex $records 12] q [lindex $records 13] {expr {($p + $q) / 2}}]
    check index-12.5 [samePlace $half $between] "$half, half-way is $between"
    check index-end [samePlace $last [lindex $records end]] "$last, the last record is [lindex $records end]"
    check index-40 [samePlace $forty [lindex $records 40]] "$forty, record 40 is [lindex $records 40]"
}
# The scene that drapes a picture of the user's own through its world
# file: a magenta one, with the demo's chart's placement, over the whole
# demo seafloor.  It runs last, as it empties the demo's scene.
proc example:demo-my.zeb {} {
    exec convert -size 720x600 xc:magenta [file join $::data survey.tif]
    set f [open [file join $::data survey.tfw] w]
    puts $f "50.0\n0.0\n0.0\n-50.0\n500000.0\n7030000.0"
    close $f
    file copy -force demo-my.zeb [file join $::data my.zeb]
    set shown [openAlone [file join $::data my.zeb]]
    check my.zeb-loaded [expr {$shown eq {Loaded my.zeb}}] $shown
    set rows [.side.textures get 0 end]
    check my.zeb-textures [expr {[lsearch -glob $rows {* - survey.tfw}] >= 0}] $rows
    shows my.zeb-draped {r>0.15&&b>0.15&&g<0.5*r&&g<0.5*b} 0.1
}
# On the spline, 2.5 lies off the straight line between records 2 and 3
# (a curve through the records bends there), but near it.
proc example:demo-spline.tcl {} {
    set poses [typedLines demo-spline.tcl]
    set records [trackRecords]
    set straight [lmap p [lindex $records 2] q [lindex $records 3] {expr {($p + $q) / 2}}]
    set off [expr {sqrt([tcl::mathop::+ {*}[lmap p [lindex $poses end] q $straight {expr {($p - $q) ** 2}}]])}]
    check spline-followed [expr {$off > 1 && $off < 50}] "[lindex $poses end] is $off m from the straight line's $straight"
}

# ---- the examples run from the shell's pipe (files phase) --------------

# The pipe's viewer printed the types this one knows, one a line.
proc example:types.sh {} {
    set f [open types.sh.out]
    set printed [string trim [read $f]]
    close $f
    set types [kv getObjectTypes]
    check types-printed [expr {[llength $types] > 10 && [lsearch -exact [split $printed \n] $types] >= 0}] \
        "the pipe printed <$printed>, the types are <$types>"
}

# ---- the grid the one-liner opens (a run of its own, as run.sh starts it) --

proc example:start-depths.sh {} {
    set file [file join $::ex sea depths.tif]
    pause 2500
    check depths-loaded [expr {[status] eq "Loaded [file tail $file]"}] [status]
    set rows [.side.objects get 0 end]
    check depths-listed [regexp {^[0-9]+ - depths_tif$} [lindex $rows end]] $rows
    # Framed as it opened: the whole grid on the screen, and the view
    # well away from the origin where it starts.
    snap $::shot
    shows depths-drawn $::lit 0.2
    set xyz [pose Window.main xyz]
    check depths-framed [expr {abs([lindex $xyz 2]) > 100}] $xyz
    set w [winfo width .glwindow]
    set h [winfo height .glwindow]
    foreach {edge x y ew eh} [list left 0 0 4 $h right [expr {$w - 4}] 0 4 $h top 0 0 $w 4 bottom 0 [expr {$h - 4}] $w 4] {
        set mean [regionMean $::shot $x $y $ew $eh]
        check depths-inside-$edge [expr {[tcl::mathop::+ {*}$mean] < 0.05}] $mean
    }
}

# ---- the command-link examples (a run of their own, link set) ----------

# Runs the lines of an example from the link's folder as typed: a line
# that starts with build/ in a shell, while this viewer goes on serving
# events (the link waits on them); any other line typed in here.  Answers
# a list of {line rc output then} for each line, then being what the
# script then answers after it.
proc runLinkLines {file {then {}}} {
    set f [open [file join $::ex $file]]
    set lines [split [string trim [read $f]] \n]
    close $f
    # The link writes its reference once the main window is up.
    for {set i 0} {$i < 100 && ![file exists viewer.ior]} {incr i} {pause 100}
    set results {}
    foreach line $lines {
        if {![string match build/* $line]} {
            set rc [catch {uplevel #0 $line} answer]
            lappend results [list $line $rc $answer [uplevel #0 $then]]
            continue
        }
        set ::linkDone 0
        set ::linkOut {}
        set pipe [open |[list bash -c $line 2>@1]]
        fconfigure $pipe -blocking 0
        fileevent $pipe readable [list linkRead $pipe]
        vwait ::linkDone
        lappend results [list $line $::linkRc [string trim $::linkOut] [uplevel #0 $then]]
    }
    return $results
}
# Gathers what a shell line prints; at its end sets ::linkRc and ::linkDone.
proc linkRead {pipe} {
    append ::linkOut [read $pipe]
    if {![eof $pipe]} return
    fconfigure $pipe -blocking 1
    set ::linkRc 0
    if {[catch {close $pipe} message options]} {
        set code [dict get $options -errorcode]
        set ::linkRc [expr {[lindex $code 0] eq "CHILDSTATUS" ? [lindex $code 2] : 1}]
    }
    set ::linkDone 1
}
proc example:link-kvsend.sh {} {
    clearAll
    set f [open script.tcl w]
    puts $f "set ::fromScript 6\nexpr {\$::fromScript * 7}"
    close $f
    lassign [runLinkLines link-kvsend.sh] load script answer
    check kvsend-load [expr {[lindex $load 1] == 0}] $load
    check kvsend-load-status [expr {[status] eq {Loaded demo.zeb}}] [status]
    set rows [.side.objects get 0 end]
    check kvsend-load-objects [expr {[lsearch -glob $rows {* - seafloor}] >= 0}] $rows
    check kvsend-script [expr {[lrange $script 1 2] eq {0 42} && $::fromScript == 6}] $script
    check kvsend-answer [expr {[lrange $answer 1 2] eq {0 42}}] $answer
}
# In the demo: the vehicle made at a place in the scene's projection stands
# that far from the demo's origin; each pose line, typed here or sent, puts
# it where it says.
proc example:link-vehicle.txt {} {
    clearAll
    kv loadobject data/demo.zeb
    pause 1000
    set n 0
    foreach result [runLinkLines link-vehicle.txt {expr {[catch {pose Object.auv xyz} p] ? {} : $p}}] {
        lassign $result line rc output pose
        incr n
        check vehicle-line-$n-runs [expr {$rc == 0}] $result
        if {[string match "kv newobject *" $line]} {
            # The page: "18000 15000 1000 from the scene's origin".
            set said {18000.000000 15000.000000 1000.000000}
        } else {
            regexp {xyz ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)} $line -> x y z
            set said [format {%f %f %f} $x $y $z]
        }
        check vehicle-line-$n-moves [expr {$pose eq $said}] "$line: the vehicle is at $pose"
    }
    check vehicle-lines [expr {$n == 3}] $n
}

# The phase of an example: the run that checks it.
proc phaseOf {name} {
    set prefix [lindex [split $name -] 0]
    return [expr {$prefix in {demo link start} ? $prefix : "files"}]
}

if {$phase eq "link"} {cd link}
after 500 {
    # The demo's examples run in a viewer of their own, with the demo open,
    # and so do the command link's and the one-liner's.
    set names [lmap name $names {expr {[phaseOf $name] eq $phase ? $name : [continue]}}]
    # The scene file's example empties the demo's scene: it comes last.
    set names [concat [lsearch -all -inline -not -exact $names demo-my.zeb] [lsearch -all -inline -exact $names demo-my.zeb]]
    foreach name $names {
        if {[info procs example:$name] eq {}} {
            check example-$name-has-a-check 0 "the pages mark $name; this test has no check for it"
            continue
        }
        set ::shot $::ex/shot-[string map {/ -} $name].png
        if {[catch {example:$name} message]} {check example-$name-ran 0 $message}
    }
    foreach command [info procs example:*] {
        set name [string range $command 8 end]
        if {[phaseOf $name] ne $phase} continue
        check example-$name-in-readme [expr {$name in $names}] "no such example in README.md or docs/"
    }
    if {$phase eq "files" && [catch claims message]} {check claims-ran 0 $message}
    puts DONE
    exit 0
}
TCL

# expect_phase N: the last run of the checks ended well, with at least N
# checks passed.
expect_phase() {
  expect_rc 0
  expect_line DONE
  expect_no_out "bgerror"
  expect_checks "$1"
}

kv_tcl ex="$ex" names="$names" phase=files <"$KV_TMP/checks.tcl"
expect_phase 100
files_out=$KV_OUT

# The demo, as run.sh opens it, for the examples that name its objects.
data="$KV_TMP/data"
kv_demo_data "$data"
kv_tcl ex="$ex" names="$names" phase=demo data="$data" -- -f "$data/demo.zeb" <"$KV_TMP/checks.tcl"
expect_phase 11
demo_out=$KV_OUT

# The command link's examples, from a folder that stands for the source
# tree, with the demo's data, and a viewer whose configuration sets
# iorFilename there, as the README says.
mkdir -p "$ex/link"
ln -s "$KV_BUILD" "$ex/link/build"
ln -s "$data" "$ex/link/data"
kv_use_conf "$KV_TMP/link-ui" "set iorFilename [list $ex/link/viewer.ior]"
kv_tcl ex="$ex" names="$names" phase=link <"$KV_TMP/checks.tcl"
expect_phase 12
link_out=$KV_OUT
export KORVEL3D="$KV_TMP/ui"

# The one-liner, with the test's own folder for /tmp/sea and, for run.sh
# (which would install and build first), the built viewer started as the
# other runs start it, reading the checks.
sed "s#/tmp/sea#$ex/sea#g" "$ex/start-depths.sh" >"$ex/start-depths.run.sh"
printf '#!/bin/sh\nexec "%s" "$@"\n' "$KV_BIN" >"$ex/run.sh"
chmod +x "$ex/run.sh"
KV_BIN=/bin/bash kv_tcl ex="$ex" names="$names" phase=start -- -c 'cd "$1" && . ./start-depths.run.sh' - "$ex" \
  <"$KV_TMP/checks.tcl"
expect_phase 5
[ "$failures" -eq 0 ] || KV_OUT="$files_out
--- the demo's run ---
$demo_out
--- the command link's run ---
$link_out
--- the one-liner's run ---
$KV_OUT"
finish
