#!/usr/bin/env bash
# display_fps.sh -- frames per second of the real show under a private Xvfb, beside a bare
# loop that presents a 320 x 240 picture on the same display at the same scale
# (build/bench/display_bench does the measuring). At scale 1 the mode is the library's
# own 320 x 240 one on a 640 x 480 screen; at a larger scale, a window on a 1920 x 1080 one.
# Usage: bench/display_fps.sh [seconds per phase] [rounds] [scale]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench="$top/build/bench/display_bench"
[ -x "$bench" ] || { echo "build first: ./scripts/build" >&2; exit 1; }

# The private Xvfb and its clean-up, as the end-to-end tests start it.
source "$top/tests/e2e/lib.sh"
size=640x480
[ "${3:-1}" -gt 1 ] && size=1920x1080
start_xvfb "$size"

# The music is decoded as in a real run, into SDL's silent driver.
SDL_AUDIODRIVER=dummy "$bench" "$@" 2>&1 | grep -v '^island: no music'
