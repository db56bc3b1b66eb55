#!/usr/bin/env bash
# screenshots.sh -- runs the show under a private Xvfb for 103 seconds and saves the
# picture of every camera-path view and of both office cuts into docs/ as PNG.
# Usage: tools/screenshots.sh [ISLAND]   (default: build/island, built first)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
HERE=$top/tests/e2e
source "$HERE/lib.sh"
island=${1:-}
if [ -z "$island" ]; then
  "$top/scripts/build" >/dev/null
  island=$top/build/island
fi

# Seconds into the show, and the camera each moment shows (two seconds after each cut).
shots=(
  "1.5 start 0 0"
  "5 path-01 17 20"    "9 path-02 29 48"    "13 path-03 55 12"   "17 path-04 7 13"
  "21 path-05 44 0"    "25 path-06 19 22"   "29 path-07 5 49"    "33 path-08 23 52"
  "37 path-09 6 29"    "41 path-10 55 49"   "45 path-11 2 39"    "49 path-12 34 16"
  "53 path-13 47 45"   "57 path-14 66 25"   "61 path-00 44 41"
  "86.9 office-1 7 13" "102.5 office-2 55 12"
)

start_xvfb
export SDL_AUDIODRIVER=dummy
started=$(date +%s.%N)
start_island "$island" "$top/data"
wait_window
mkdir -p "$top/docs"
for shot in "${shots[@]}"; do
  read -r at name column row <<<"$shot"
  now=$(date +%s.%N)
  wait_for=$(python3 -c "print(max(0.0, $started + $at - $now))")
  sleep "$wait_for"
  screenshot "$WORK/shot.png"
  convert "$WORK/shot.png" -scale 200% "$top/docs/view-$name-$column-$row.png"
  echo "docs/view-$name-$column-$row.png"
done
hold_key Escape 0.2
wait_island 10
