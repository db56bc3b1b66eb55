#!/usr/bin/env bash
# fps_cap_cpu.sh -- the share of one core that the show takes with a frame cap, full screen
# on a 1920 x 1080 private Xvfb (the picture at 4 times): processor time of the program
# over a stretch of wall time after start-up, from /proc.
# Usage: bench/fps_cap_cpu.sh [fps, default 60] [seconds, default 10]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
island="$top/build/island"
[ -x "$island" ] || { echo "build first: ./scripts/build" >&2; exit 1; }
fps=${1:-60} seconds=${2:-10}

# The private Xvfb, the program in the background and their clean-up, as the end-to-end tests have them.
source "$top/tests/e2e/lib.sh"
start_xvfb 1920x1080
export SDL_AUDIODRIVER=dummy
ISLAND_OPTIONS=(--fps "$fps")
start_island "$island" "$top/data"
sleep 3  # start-up: loading, the first frame
ticks() { awk '{print $14 + $15}' "/proc/$ISLAND_PID/stat"; }  # user + system, in clock ticks
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s%N)
sleep "$seconds"
after=$(ticks)
wall=$(( $(date +%s%N) - start ))
awk -v used=$((after - before)) -v hz="$hz" -v wall="$wall" -v fps="$fps" \
  'BEGIN { printf "--fps %d, full screen at 4x: %.1f %% of one core over %.1f s\n", fps, 100 * used / hz / (wall / 1e9), wall / 1e9 }'
