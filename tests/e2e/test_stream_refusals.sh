#!/usr/bin/env bash
# Stream descriptions that could feed nothing are refused in the running
# viewer with a message: no stream object joins the scene to sit there
# empty.  A relative data file is found beside its description when the
# viewer runs elsewhere.
. "$(dirname "$0")/lib.sh"

data="$KV_TMP/data"
mkdir -p "$data/adir"
printf '500000 4200000 30\n500002 4200000 31\n' >"$data/feed.xyz"
printf 'BEGIN SOUNDING_STREAM\nFNAME feed.xyz\nFTYPE mb58\nHANDLER s\n' >"$data/oddtype.sss"
printf 'BEGIN SOUNDING_STREAM\nFNAME feed.xyz\nFTYPE utmxyz\nHANDLER mode\n' >"$data/oddhandler.sss"
printf 'BEGIN SOUNDING_STREAM\nFNAME adir\nFTYPE utmxyz\nHANDLER s\n' >"$data/directory.sss"
printf 'BEGIN SWATH_STREAM\nFTYPE ascii\nHANDLER s\n' >"$data/nofile.sws"
printf 'BEGIN SOUNDING_STREAM\nFNAME feed.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER s\n' >"$data/good.sss"

kv_use_conf "$KV_TMP/conf"

kv_tcl data="$data" <<'TCL'
rename addobj _addobj
proc addobj {e} {puts "ADDED [lindex $e 2]"; _addobj $e}
pause 200
foreach f {oddtype.sss oddhandler.sss directory.sss nofile.sws good.sss} {
  catch {kv loadobject [file join $data $f]}
}
pause 300
puts DONE
exit 0
TCL
expect_rc 0
expect_line "DONE"
expect_err_line "XYZStream oddtype.sss: the description has an FTYPE that is not read: mb58; the stream is refused"
expect_err_line "XYZStream oddhandler.sss: the description has a HANDLER that grids nothing: mode; the stream is refused"
expect_err_line "is a directory; the stream is refused"
expect_err_line "SwathStream nofile.sws: the description names no data file (FNAME); the stream is refused"
for refused in oddtype_sss oddhandler_sss directory_sss nofile_sws; do expect_no_out "ADDED $refused"; done
expect_line "ADDED good_sss"
finish
