#!/usr/bin/env bash
# regenerate_test.sh -- the score still makes the committed track, and the track is long
# enough, has headroom and no gap.
# Usage: regenerate_test.sh ISLAND_SCORE WAVSTAT SOURCE_DIR
set -u
SCORE_TOOL=$1 WAVSTAT=$2 TOP=$3
WORK=$(mktemp -d /tmp/island-score-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start=$(date +%s)
ISLAND_SCORE=$SCORE_TOOL "$TOP/tools/music/make_music.sh" "$WORK/animation.mp3" >"$WORK/log" 2>&1 ||
  fail "make_music.sh failed: $(tail -5 "$WORK/log")"
echo "made in $(( $(date +%s) - start )) s"
cmp -s "$WORK/animation.mp3" "$TOP/data/animation.mp3" ||
  fail "data/animation.mp3 is not what assets/music/score.txt makes; run tools/music/make_music.sh"

lame --quiet --decode "$WORK/animation.mp3" "$WORK/decoded.wav" || fail "lame cannot decode the track"
"$WAVSTAT" "$WORK/decoded.wav" >"$WORK/stat" || fail "cannot measure the decoded track"
cat "$WORK/stat"
python3 - "$WORK/stat" <<'PY' || fail "the decoded track is out of bounds"
import sys
s = {k: float(v) for k, v in (line.split() for line in open(sys.argv[1]))}
problems = []
if s["seconds"] < 360: problems.append(f"lasts {s['seconds']} s, under 360 s")
if s["peak_dbfs"] >= -1: problems.append(f"peaks at {s['peak_dbfs']} dBFS, not below -1")
if s["last_sound_s"] > 360: problems.append(f"still sounds at {s['last_sound_s']} s, after the show ends")
if s["last_sound_s"] < 355: problems.append(f"falls silent at {s['last_sound_s']} s, before the last credits")
if s["longest_quiet_s"] > 0.5: problems.append(f"has a silent gap of {s['longest_quiet_s']} s")
if abs(s["dc"]) > 0.001: problems.append(f"has a DC offset of {s['dc']}")
if s["rms_dbfs"] < -30: problems.append(f"is too quiet overall ({s['rms_dbfs']} dBFS)")
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo ok
