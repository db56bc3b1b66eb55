#!/usr/bin/env bash
# screenshots.sh -- runs the show under a private Xvfb for 103 seconds and 61 more and saves the
# picture of every camera-path view and of both office cuts into docs/ as PNG, then
# one full-screen frame on a 1024 x 768 screen.
# Usage: tools/screenshots.sh [ISLAND]   (default: build/island, built first)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
HERE=$top/tests/e2e
source "$HERE/lib.sh"
island=${1:+$(realpath "$1")}
if [ -z "$island" ]; then
  "$top/scripts/build" >/dev/null
  island=$top/build/island
fi

# Ticks into the show (60 a second), and the camera each moment shows: two seconds
# after each cut, and late in each office view so that the block has risen.
shots=(
  "90 start 0 0"
  "300 path-01 17 20"    "540 path-02 29 48"    "780 path-03 55 12"    "1020 path-04 7 13"
  "1260 path-05 44 0"    "1500 path-06 19 22"   "1740 path-07 5 49"    "1980 path-08 23 52"
  "2220 path-09 6 29"    "2460 path-10 55 49"   "2700 path-11 2 39"    "2940 path-12 34 16"
  "3180 path-13 47 45"   "3420 path-14 66 25"   "3660 path-00 44 41"
  "5190 office-1 7 13"   "6130 office-2 55 12"
)

start_xvfb
export SDL_AUDIODRIVER=dummy
start_island "$island" "$top/data"
wait_window
mkdir -p "$top/docs"
for shot in "${shots[@]}"; do
  read -r at name column row <<<"$shot"
  wait_tick "$at"
  screenshot "$WORK/shot.png"
  convert "$WORK/shot.png" -scale 200% "$top/docs/view-$name-$column-$row.png"
  echo "docs/view-$name-$column-$row.png"
done
hold_key Escape 0.3
wait_island 10

# The README's picture of the show as a viewer sees it: full screen on a 1024 x 768
# screen, enlarged three times and centred on black; the busy lawn by the huts.
stop_process "$XVFB_PID"
rm -f "$WORK/display"
start_xvfb 1024x768
ISLAND_OPTIONS=()
start_island "$island" "$top/data"
wait_window_of 1024x768
wait_tick 3660
xwd -root -silent | convert xwd:- "$top/docs/fullscreen-1024x768.png"
echo "docs/fullscreen-1024x768.png"
hold_key Escape 0.3
wait_island 10
