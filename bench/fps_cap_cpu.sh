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

work=$(mktemp -d /tmp/island-cpu-XXXXXX)
xvfb="" show=""
stop() {
  [ -n "$show" ] && kill "$show" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

(cd "$top/data" && DISPLAY=":$(head -n 1 "$work/display")" SDL_AUDIODRIVER=dummy exec "$island" --fps "$fps" >/dev/null 2>&1) &
show=$!
sleep 3  # start-up: loading, the first frame
ticks() { awk '{print $14 + $15}' "/proc/$show/stat"; }  # user + system, in clock ticks
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s%N)
sleep "$seconds"
after=$(ticks)
wall=$(( $(date +%s%N) - start ))
awk -v used=$((after - before)) -v hz="$hz" -v wall="$wall" -v fps="$fps" \
  'BEGIN { printf "--fps %d, full screen at 4x: %.1f %% of one core over %.1f s\n", fps, 100 * used / hz / (wall / 1e9), wall / 1e9 }'
