#!/usr/bin/env bash
# The README's picture is remade by docs/make_picture.sh: the script runs
# here as a contributor runs it, and what it writes must be the demo as the
# viewer draws it (the seafloor's blues and the survey photographs'
# magenta boards over the dark background), small, and of the size of the
# picture kept in docs/.
. "$(dirname "$0")/lib.sh"
out="$KV_TMP/demo.png"
kept="$KV_ROOT/docs/demo.png"
KV_OUT=$("$KV_ROOT/docs/make_picture.sh" "$out" 2>&1)
KV_RC=$?
KV_ERR=
expect_rc 0
# check NAME CONDITION: one check of the shell side.
check() {
  checks=$((checks + 1))
  if ! eval "$2"; then
    echo "FAIL: $1"
    failures=$((failures + 1))
  fi
}
check "the script wrote a PNG" '[ "$(identify -format %m "$out" 2>/dev/null)" = PNG ]'
for picture in "$out" "$kept"; do
  check "$picture is under 300 KB" '[ "$(stat -c %s "$picture")" -lt 307200 ]'
done
check "the picture is as large as the one kept" \
  '[ "$(identify -format %wx%h "$out")" = "$(identify -format %wx%h "$kept")" ]'
# share CONDITION: the share of the picture's pixels for which the
# condition on r, g and b (0 to 1) holds.
share() { convert "$out" -fx "($1)?1:0" -format '%[fx:mean]' info:; }
above() { awk -v s="$1" -v t="$2" 'BEGIN {exit !(s >= t)}'; }
seafloor=$(share 'b>0.5&&b>r+0.1')
boards=$(share 'r>0.6&&b>0.6&&g<0.3')
check "the seafloor is drawn (share $seafloor of blue)" 'above "$seafloor" 0.15'
check "the photographs' boards are drawn (share $boards of magenta)" 'above "$boards" 0.003'
finish
