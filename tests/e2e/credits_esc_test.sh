#!/usr/bin/env bash
# credits_esc_test.sh -- Esc during the credits: the show is let run to its credits pages,
# then Esc ends it at once, cleanly, with status 0 and before the credits' own end.
# Usage: credits_esc_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
start_island "$ISLAND" "$DATA"
wait_window
for _ in $(seq 400); do
  now=$(tick_now)
  [ -n "$now" ] && [ "$now" -ge 20900 ] && break
  sleep 1
done
wait_tick 20900
# The credits print no line ends, so their ticks reach the trace in large pieces:
# go by the clock from the last update before them (tick 21000 is 100 ticks on).
sleep 5
hold_key Escape 0.3
wait_island 10
[ "$STATUS" -eq 0 ] || fail "Esc during the credits: status $STATUS"
last=$(tick_now)
[ "$last" -ge 21000 ] || fail "Esc came before the credits (tick $last)"
[ "$last" -lt 21600 ] || fail "the credits ran to their end (tick $last) before Esc was seen"
[ ! -s "$WORK/stderr" ] || fail "standard error is '$(cat "$WORK/stderr")'"
echo "ok: Esc during the credits ended the show with status 0 at tick $last"
