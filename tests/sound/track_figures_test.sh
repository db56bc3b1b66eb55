#!/usr/bin/env bash
# track_figures_test.sh -- the committed track, decoded as a player would, holds the mix's goals:
# -16 LUFS, true peak at most -1 dBTP, a light low end, presence and air, width, and the passages
# that build (the first office block over the bars before it; the band playing on to the credits).
# Usage: track_figures_test.sh WAVSTAT TRACK.mp3
set -u
WAVSTAT=$1 TRACK=$2
WORK=$(mktemp -d /tmp/island-figures-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

lame --quiet --decode "$TRACK" "$WORK/decoded.wav" || fail "lame cannot decode $TRACK"
"$WAVSTAT" --figures "$WORK/decoded.wav" >"$WORK/figures" || fail "cannot measure the decoded track"
cat "$WORK/figures"
python3 - "$WORK/figures" <<'PY' || fail "the track misses its mix goals"
import sys
f = {k: float(v) for k, v in (line.split() for line in open(sys.argv[1]))}
goals = [
    ("integrated loudness, LUFS", "lufs", -17.0, -15.0),
    ("true peak, dBTP", "true_peak_dbtp", -60.0, -1.0),
    ("energy under 100 Hz, %", "low_pct", 0.0, 25.0),
    ("energy 2-6 kHz, %", "presence_pct", 1.5, 100.0),
    ("energy over 6 kHz, %", "air_pct", 0.3, 100.0),
    ("left/right correlation", "correlation", 0.6, 0.85),
    ("85-100 s over 69-85 s, dB", "office_gain_db", 1.5, 20.0),
    ("343-349 s against 330-343 s, dB", "band_end_db", -2.0, 2.0),
]
bad = [f"{what}: {f[key]} not in [{lo}, {hi}]" for what, key, lo, hi in goals if not lo <= f[key] <= hi]
for b in bad: print(b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
echo ok
