#!/usr/bin/env bash
# display_fps.sh -- frames per second of the real show under a private Xvfb, beside a bare
# 320 x 240 blit loop on the same display (build/bench/display_bench does the measuring).
# Usage: bench/display_fps.sh [seconds per phase] [rounds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench="$top/build/bench/display_bench"
[ -x "$bench" ] || { echo "build first: ./scripts/build" >&2; exit 1; }

# The private Xvfb and its clean-up, as the end-to-end tests start it.
source "$top/tests/e2e/lib.sh"
start_xvfb

# The music is decoded as in a real run, into SDL's silent driver.
SDL_AUDIODRIVER=dummy "$bench" "$@" 2>&1 | grep -v '^island: no music'
