#!/usr/bin/env bash
# display_fps.sh -- frames per second of the real show under a private Xvfb, beside a bare
# 320 x 240 blit loop on the same display (build/bench/display_bench does the measuring).
# Usage: bench/display_fps.sh [seconds per phase] [rounds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench="$top/build/bench/display_bench"
[ -x "$bench" ] || { echo "build first: ./scripts/build" >&2; exit 1; }

work=$(mktemp -d /tmp/island-fps-XXXXXX)
xvfb=""
stop() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

# The music is decoded as in a real run, into SDL's silent driver.
DISPLAY=":$(head -n 1 "$work/display")" SDL_AUDIODRIVER=dummy "$bench" "$@" 2>&1 |
  grep -v '^island: no music'
