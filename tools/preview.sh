#!/usr/bin/env bash
# preview.sh -- makes docs/preview.webp, the moving picture at the top of the README: ten
# seconds of the show (36 s to 46 s: walkers about a campfire, two camera cuts, huts by
# bobbing water, the west beach) at 20 frames a second, doubled pixel for pixel, looping.
#
# usage: tools/preview.sh [OUT.webp]      (default: docs/preview.webp)
# The frames come from the show run headless with a fixed seed (show_frames), and lossless
# WebP keeps them exact, so the same data, program and libwebp give the same bytes.
# ISLAND_SHOW_FRAMES=path/to/show_frames uses a built tool; otherwise it is built into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/docs/preview.webp}

SEED=1
FIRST_TICK=2160   # 36 s
LAST_TICK=2757    # the 200th frame
STEP=3            # 60 ticks a second / 20 frames a second

command -v ffmpeg >/dev/null || { echo "preview: ffmpeg is not installed (scripts/setup installs it)" >&2; exit 1; }
tool=${ISLAND_SHOW_FRAMES:-}
if [ -z "$tool" ]; then
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
  cmake --build "$top/build" --target show_frames -j "$(nproc)" >/dev/null
  tool=$top/build/tools/headless/show_frames
fi
tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")

work=$(mktemp -d /tmp/island-preview-XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$top/data" && "$tool" "$work" "$SEED" "$FIRST_TICK" "$LAST_TICK" "$STEP")
# Frames that repeat the one before are merged into one longer frame, and the rest are
# stored as the rectangles that changed: a few hundred kilobytes.
ffmpeg -nostdin -v error -framerate 20 -i "$work/frame-%05d.bmp" \
  -vf scale=iw*2:ih*2:flags=neighbor,format=bgra \
  -c:v libwebp_anim -lossless 1 -compression_level 4 -loop 0 -f webp -y "$work/preview.webp"
mv -f "$work/preview.webp" "$out"
echo "preview: $out, $(stat -c %s "$out") bytes" >&2
