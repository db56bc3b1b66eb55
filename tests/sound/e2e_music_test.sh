#!/usr/bin/env bash
# e2e_music_test.sh -- the real program under a private Xvfb: its music as captured by SDL's
# disk driver starts like the decoded track, and without music the show runs on with one warning.
# Usage: e2e_music_test.sh ISLAND SOUND_MATCH DATA_DIR
set -u
ISLAND=$1 MATCH=$2 DATA=$3
HERE=$(cd "$(dirname "$0")" && pwd)
# The private Xvfb, the clean-up of what this script starts, and fail.
source "$HERE/../e2e/lib.sh"
start_xvfb

# Runs the show from a folder until its picture has been up for a while, ends
# it with Esc, and sets STATUS.
show() {  # NAME DIR SECONDS [VAR=VALUE...]
  local name=$1 dir=$2 secs=$3
  shift 3
  (cd "$dir" && exec env -u SDL_AUDIODRIVER -u SDL_DISKAUDIOFILE -u AUDIODEV "$@" "$ISLAND" --scale 1 \
      >"$WORK/$name.out" 2>"$WORK/$name.err") &
  ISLAND_PID=$!
  wait_window
  sleep "$secs"
  kill -0 "$ISLAND_PID" 2>/dev/null || fail "$name: the show ended early: $(head -c 300 "$WORK/$name.err")"
  hold_key Escape 0.5
  wait_island 10
  [ "$STATUS" -eq 0 ] || fail "$name: the show ended with status $STATUS"
}

# The trace opens with the height file echoed as 72 rows of 100, then the first tick.
trace_ok() {  # NAME
  python3 - "$WORK/$1.out" "$DATA/height.dat" <<'PY' || fail "$1: the trace does not start as it should"
import sys
trace = open(sys.argv[1], encoding="latin-1").read()
heights = open(sys.argv[2], encoding="latin-1").read()
echo = "".join(heights[r * 100:(r + 1) * 100] + "\n" for r in range(72))
assert trace.startswith(echo), "height echo"
assert trace[len(echo):].startswith("[EVENTTIMER 1]"), "first tick"
PY
}

# 1. With a sound device: the music is there and is the track from its start.
show music "$DATA" 4 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/capture.raw"
grep -q '^island:' "$WORK/music.err" && fail "music: a warning with a working device: $(cat "$WORK/music.err")"
trace_ok music
lame --quiet --decode "$DATA/animation.mp3" "$WORK/track.wav" || fail "cannot decode the track"
"$MATCH" "$WORK/capture.raw" "$WORK/track.wav" 1.5 >"$WORK/match.txt" ||
  fail "the captured sound is not the start of the track: $(cat "$WORK/match.txt")"
echo "music: $(cat "$WORK/match.txt")"

# 2. No sound device, and 3. no music file: the show runs on, one line on stderr.
mkdir "$WORK/nomusic"
for f in "$DATA"/*; do [ "$(basename "$f")" = animation.mp3 ] || cp "$f" "$WORK/nomusic/"; done
show nodevice "$DATA" 3 SDL_AUDIODRIVER=no-such-driver
show nofile "$WORK/nomusic" 3 SDL_AUDIODRIVER=dummy
for name in nodevice nofile; do
  [ "$(wc -l <"$WORK/$name.err")" -eq 1 ] && grep -q '^island: no music: ' "$WORK/$name.err" ||
    fail "$name: stderr is not one warning: $(head -c 300 "$WORK/$name.err")"
  trace_ok "$name"
  echo "$name: $(cat "$WORK/$name.err")"
done
echo "ok"
