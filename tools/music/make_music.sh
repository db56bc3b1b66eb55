#!/usr/bin/env bash
# make_music.sh -- renders assets/music/score.txt with island_score and encodes it as the show's MP3.
#
# usage: tools/music/make_music.sh [OUT.mp3]        (default: data/animation.mp3)
# ISLAND_SCORE=path/to/island_score uses a built tool; otherwise it is built into
# build/ first. The same score and tool give the same bytes.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$top/data/animation.mp3}
score=${ISLAND_SCORE_TEXT:-$top/assets/music/score.txt}

tool=${ISLAND_SCORE:-}
if [ -z "$tool" ]; then
  cmake -S "$top" -B "$top/build" -DBUILD_TESTING=ON >/dev/null
  cmake --build "$top/build" --target island_score -j "$(nproc)" >/dev/null
  tool=$top/build/tools/music/island_score
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" "$score" "$work/music.wav" >&2
# Constant 128 kbit/s joint stereo; lame tags the encoder delay so decoders start on time.
lame --quiet --noreplaygain -b 128 -m j "$work/music.wav" "$work/music.mp3"
mv -f "$work/music.mp3" "$out"
