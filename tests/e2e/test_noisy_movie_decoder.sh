#!/usr/bin/env bash
# A movie decoder that floods its error stream does not flood the user's
# terminal: a stand-in kv-movie (found through KV_HELPER_DIR, beside the real
# kv-decode) writes 400 numbered lines (about 26 KB) and refuses the movie.
# The refusal reaches the status line, the terminal shows the first of its
# lines up to the 4 KB bound and none past it, and a quiet decoder's two
# lines all arrive.
. "$(dirname "$0")/lib.sh"
kv_use_conf
data="$KV_TMP/data"
mkdir -p "$data"
ffmpeg -loglevel error -f lavfi -i testsrc=size=352x240:rate=25 -t 1 -c:v mpeg1video -f mpeg1video "$data/clip.m1v"

# stand_in N: a helper folder whose kv-movie writes N lines of 64 bytes to
# its error stream, then refuses the movie.
stand_in() {
  local dir="$KV_TMP/helpers$1"
  mkdir -p "$dir"
  ln -sf "$KV_BUILD/kv-decode" "$dir/kv-decode"
  cat >"$dir/kv-movie" <<SH
#!/bin/sh
head -n 1 >/dev/null
i=1
while [ \$i -le $1 ]; do
  printf 'noisy decoder line %03d ..........................................\n' \$i >&2
  i=\$((i + 1))
done
printf 'refused nopicture\n'
exit 1
SH
  chmod +x "$dir/kv-movie"
  echo "$dir"
}

for lines in 400 2; do
  export KV_HELPER_DIR
  KV_HELPER_DIR=$(stand_in $lines)
  kv_tcl data="$data" <<'TCL'
catch {kv loadobject $data/clip.m1v}
set status [.status cget -text]
check refused [string match "Load failed: *clip.m1v: no picture of this movie could be decoded*" $status] $status
puts DONE
exit 0
TCL
  unset KV_HELPER_DIR
  expect_rc 0
  expect_checks 1
  expect_line DONE
  shown=$(grep -c '^noisy decoder line [0-9]* \.*$' <<<"$KV_ERR")
  bytes=$(grep 'noisy decoder line' <<<"$KV_ERR" | wc -c)
  if [ "$lines" = 400 ]; then
    # 4096 bytes are 64 whole lines of 64 bytes; the 65th and later never.
    holds "a flood reaches the terminal only up to its bound ($shown of 400 lines, $bytes bytes)" \
      test "$shown" -ge 50 -a "$bytes" -le 4200
    holds "the flood's first line is shown and its last is not" \
      bash -c 'grep -q "line 001 " <<<"$1" && ! grep -q "line 400 " <<<"$1"' _ "$KV_ERR"
  else
    holds "a quiet decoder's lines all reach the terminal ($shown of 2)" test "$shown" -eq 2
  fi
done
finish
