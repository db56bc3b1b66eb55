#!/usr/bin/env bash
# make_music_png.sh -- draws docs/music.png from the track itself: its spectrogram over
# its short-term loudness, with the camera cuts, the office blocks (85 s, 100 s) and the
# credits (350 s) marked.
#
# usage: tools/music/make_music_png.sh [TRACK.mp3] [OUT.png]
# ISLAND_WAVSTAT=path/to/island_wavstat uses a built tool; otherwise it is built into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
track=${1:-$top/data/animation.mp3}
out=${2:-$top/docs/music.png}

wavstat=${ISLAND_WAVSTAT:-}
if [ -z "$wavstat" ]; then
  cmake -S "$top" -B "$top/build" >/dev/null
  cmake --build "$top/build" --target island_wavstat -j "$(nproc)" >/dev/null
  wavstat=$top/build/tools/music/island_wavstat
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
W=1440 SPEC_H=257 LOUD_H=140 SECONDS_SHOWN=362
lame --quiet --decode "$track" "$work/track.wav"
"$wavstat" --loudness "$work/track.wav" 0.5 >"$work/loudness"

# The spectrogram of the mono mix, 0-22 kHz from the bottom up, W pixels for the whole track.
sox "$work/track.wav" -n remix - spectrogram -x $W -y $SPEC_H -z 90 -r -o "$work/spectrum.png"

# The loudness panel and the marks, drawn by ImageMagick from the measured numbers.
python3 - "$work/loudness" "$work/draw" $W $SPEC_H $LOUD_H $SECONDS_SHOWN <<'PY'
import sys
src, dst, W, SH, LH, T = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
x = lambda t: t / T * (W - 1)
lo, hi = -40.0, -8.0  # LUFS shown in the loudness panel
y = lambda l: SH + LH - 1 - (min(max(l, lo), hi) - lo) / (hi - lo) * (LH - 1)
cmds = ["fill none", "stroke #303840", "stroke-width 1"]
for l in (-30, -20, -16, -10):
    cmds.append(f"line 0,{y(l):.1f} {W},{y(l):.1f}")
cmds.append("stroke #a0a8b0")
for cut in range(3, 350, 4):  # the camera cuts, on every second bar line, until the credits
    cmds.append(f"line {x(cut):.1f},{SH} {x(cut):.1f},{SH + 8}")
pts = []
for line in open(src):
    t, l = map(float, line.split())
    pts.append(f"{x(t - 1.5):.1f},{y(l):.1f}")  # a 3 s window, drawn at its middle
cmds += ["stroke #7fd0ff", "stroke-width 1.5", "polyline " + " ".join(pts)]
for t, name, colour in ((85, "office 85 s", "#ffb040"), (100, "lift 100 s", "#ff6060"),
                        (350, "credits 350 s", "#60ff90")):
    cmds += [f"stroke {colour}", "stroke-width 1", f"line {x(t):.1f},0 {x(t):.1f},{SH + LH}",
             "stroke none", f"fill {colour}", f"text {x(t) + (4 if t < 300 else -92):.1f},{14 if t != 100 else 30} '{name}'", "fill none"]
cmds += ["stroke none", "fill #c0c8d0", f"text 4,{SH + 22} 'short-term loudness, -40 to -8 LUFS (lines at -30, -20, -16, -10)'",
         "text 4,14 'spectrogram 0-22 kHz; ticks under it: camera cuts'"]
open(dst, "w").write("\n".join(cmds) + "\n")
PY
convert "$work/spectrum.png" -background '#101418' -gravity north -extent "${W}x$((SPEC_H + LOUD_H))" -gravity northwest \
  -font DejaVu-Sans -pointsize 12 -draw "$(cat "$work/draw")" -strip "$out"
echo "wrote $out"
