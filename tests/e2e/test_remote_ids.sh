#!/usr/bin/env bash
# The object ids in the published references of the command link and the
# scene are fresh in every byte from one run of the viewer to the next: over
# eight runs (sixteen ids) no two ids are alike and every byte position of
# the id takes more than one value.  A byte left constant would be one less
# for another local user to guess.
. "$(dirname "$0")/lib.sh"
forge="$(dirname "$0")/forge_ior.py"
: >"$KV_TMP/keys"
for run in $(seq 8); do
  ior="$KV_TMP/link$run.ior" scene="$KV_TMP/scene$run.ior"
  kv_use_conf "$KV_TMP/conf$run" "set iorFilename [list $ior]" "set sceneIorFilename [list $scene]"
  # The viewer ends once both references are published.
  kv_tcl ior="$ior" scene="$scene" <<'TCL'
whenTrue {[file size $::ior] > 0 && [file size $::scene] > 0} {exit 0}
TCL
  expect_rc 0
  for f in "$ior" "$scene"; do
    [ -s "$f" ] && /usr/bin/python3 "$forge" key "$f" >>"$KV_TMP/keys"
  done
done

/usr/bin/python3 - "$KV_TMP/keys" >"$KV_TMP/verdict" <<'PY'
import sys
keys = [bytes.fromhex(line) for line in open(sys.argv[1]).read().split()]
# The key is the POA's name and then the 16-byte id.
ids = [k[-16:] for k in keys]
print("ids %d" % len(ids))
print("distinct %d" % len(set(ids)))
print("keyed %d" % sum(b"KvRandomIds" in k for k in keys))
for b in range(16):
    print("byte %d takes %d values" % (b, len(set(i[b] for i in ids))))
PY
verdict=$(cat "$KV_TMP/verdict")
KV_OUT="$verdict"
expect_line "ids 16"
expect_line "distinct 16"
expect_line "keyed 16"
for b in $(seq 0 15); do
  kv_grep_check no "byte $b of the id never changes" "$verdict" xF "byte $b takes 1 values"
done
finish
