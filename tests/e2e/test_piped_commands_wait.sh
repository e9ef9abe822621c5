#!/usr/bin/env bash
# Commands piped to the viewer wait while a load is long work.  A timer set
# by the script starts the load of a file whose decoder (a stand-in found
# through KV_HELPER_DIR) takes two seconds; the script's next commands are
# already in the viewer's input buffer.  Each of them notes whether a load
# was under way when it ran: none may run inside the load (they would see
# its half-done state, and a load of their own would be refused as busy),
# all of them run after it, in order, while the load's own timers and the
# status line's progress go on during it.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
helpers="$KV_TMP/helpers"
mkdir -p "$data" "$helpers"
gdal_create -q -of GTiff -outsize 8 8 -bands 1 -ot Float32 -burn 5 -a_srs EPSG:32618 \
  -a_ullr 400000 4500080 400080 4500000 "$data/held.tif"
# Reads its request, then takes two seconds to give no answer.
cat >"$helpers/kv-decode" <<'SH'
#!/bin/sh
cat >/dev/null
sleep 2
exit 2
SH
chmod +x "$helpers/kv-decode"
export KV_HELPER_DIR="$helpers"

probes=$(for i in $(seq 20); do printf 'lappend ::ran [list %d $::loading]\n' "$i"; done)
kv_tcl data="$data" <<TCL
set ::loading 0
set ::ran {}
after 0 {
    after 1000 {set ::statusDuring [.status cget -text]}
    set ::loading 1
    catch {kv loadobject \$data/held.tif}
    set ::loading 0
    set ::statusAfter [.status cget -text]
    set ::loaded 1
}
$probes
whenTrue {[info exists ::loaded] && [llength \$::ran] == 20} {
    check all-ran [expr {[lmap p \$::ran {lindex \$p 0}] eq [lsort -integer [lmap p \$::ran {lindex \$p 0}]] &&
                         [llength \$::ran] == 20}] \$::ran
    check none-inside-the-load [expr {[lsearch -index 1 \$::ran 1] < 0}] \$::ran
    check progress-shown [expr {[info exists ::statusDuring] &&
                                 [string match "*held.tif*" \$::statusDuring] &&
                                 ![string match "Load failed*" \$::statusDuring]}] [expr {[info exists ::statusDuring] ? \$::statusDuring : {}}]
    check load-refused [string match "Load failed: *held.tif*" \$::statusAfter] \$::statusAfter
    puts DONE
    exit 0
}
TCL
expect_done 4
expect_no_out "bgerror"
finish
