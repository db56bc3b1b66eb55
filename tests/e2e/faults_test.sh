#!/usr/bin/env bash
# faults_test.sh -- the show against a hostile desktop: standard output closed, a reader
# that stalls, no sound device, no music file, Esc the moment the window opens, and a
# display that is not there yet.
# The show keeps to its clock through all of them and ends cleanly with status 0.
# Usage: faults_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy

window_gone_within() {  # SECONDS
  for _ in $(seq $(( $1 * 20 ))); do
    xwininfo -root -tree | grep -q ' 320x240+' || return 0
    sleep 0.05
  done
  return 1
}

# Standard output closed: the display's connection would otherwise take its number,
# and the trace would be written into it.
(cd "$DATA" && exec "$ISLAND" --scale 1 >&- 2>"$WORK/stderr") &
ISLAND_PID=$!
wait_window
sleep 3
hold_key Escape 0.3
wait_island 10
[ "$STATUS" -eq 0 ] || fail "standard output closed: status $STATUS; standard error: '$(cat "$WORK/stderr")'"
[ ! -s "$WORK/stderr" ] || fail "standard output closed: standard error is '$(cat "$WORK/stderr")'"
echo "ok: standard output closed: the show ran and Esc ended it with status 0"

# A reader that takes nothing for a while, long enough for the pipe itself to fill:
# the picture and the clock go on (the trace holds every tick up to Esc), Esc works,
# and once the reader wakes the whole trace reaches it in order. At exit the program
# gives a reader that takes nothing one second, so the reader wakes as Esc goes down.
mkfifo "$WORK/wake"
( (cd "$DATA" && exec "$ISLAND" --scale 1 2>"$WORK/stderr") |
    (read -r _ <"$WORK/wake"; exec cat >"$WORK/stdout")
  exit "${PIPESTATUS[0]}" ) &
ISLAND_PID=$!
wait_window
started=$(date +%s)
sleep 12
pressed=$(date +%s)
xdotool keydown Escape
echo >"$WORK/wake"
sleep 0.3
xdotool keyup Escape
window_gone_within 2 || fail "stalled reader: Esc did not end the picture"
wait_island 20
[ "$STATUS" -eq 0 ] || fail "stalled reader: status $STATUS; standard error: '$(cat "$WORK/stderr")'"
[ ! -s "$WORK/stderr" ] || fail "stalled reader: standard error is '$(cat "$WORK/stderr")'"
last=$(last_tick_in_order "$WORK/stdout") || fail "stalled reader: the trace is broken"
size=$(stat -c %s "$WORK/stdout")
[ "$size" -gt 98304 ] || fail "stalled reader: only $size bytes of trace, too few to have filled the pipe"
[ "$last" -ge $(( (pressed - started - 1) * 60 )) ] || fail "stalled reader: the clock stood still (last tick $last)"
echo "ok: stalled reader: Esc ended the picture; $size bytes of trace to tick $last arrived in order"

# No sound device, then no music file: one warning, and the show runs on in silence.
check_silent() {  # NAME DATA_DIR WARNING-PATTERN
  start_island "$ISLAND" "$2"
  wait_window
  wait_tick 300
  hold_key Escape 0.3
  wait_island 10
  [ "$STATUS" -eq 0 ] || fail "$1: status $STATUS"
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] && grep -Eq "$3" "$WORK/stderr" ||
    fail "$1: standard error is '$(cat "$WORK/stderr")'"
  echo "ok: $1: the show ran silently past tick 300 after '$(cat "$WORK/stderr")'"
}
SDL_AUDIODRIVER=alsa AUDIODEV=hw:99,0 check_silent "no sound device" "$DATA" '^island: no music: sound device: '
cp -r "$DATA" "$WORK/silent"
rm "$WORK/silent/animation.mp3"
check_silent "no music file" "$WORK/silent" '^island: no music: animation\.mp3: '

# Esc as soon as the window is there. The window can be listed a moment before it
# takes the keyboard, so Esc goes down again until the show has gone.
start_island "$ISLAND" "$DATA"
wait_window
for _ in $(seq 10); do
  hold_key Escape 0.3
  kill -0 "$ISLAND_PID" 2>/dev/null || break
  sleep 0.5
done
wait_island 10
[ "$STATUS" -eq 0 ] || fail "Esc at start-up: status $STATUS"
echo "ok: Esc at start-up: status 0 at tick $(tick_now)"

# A display that turns the program away at first, as a busy X server does: here it
# is not there yet and comes up half a second later. The program waits for it.
late=$(python3 -c 'import os; print(next(n for n in range(350, 450) if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock")))')
DISPLAY=:$late start_island "$ISLAND" "$DATA"
sleep 0.5
Xvfb ":$late" -screen 0 640x480x24 -nolisten tcp 2>/dev/null &
LATE_XVFB_PID=$!
trap 'stop_process "$LATE_XVFB_PID"; cleanup' EXIT
DISPLAY=:$late wait_window
DISPLAY=:$late wait_tick 60
DISPLAY=:$late hold_key Escape 0.3
wait_island 10
[ "$STATUS" -eq 0 ] && [ ! -s "$WORK/stderr" ] ||
  fail "a late display: status $STATUS; standard error: '$(cat "$WORK/stderr")'"
echo "ok: a late display: the window came when the display did, and Esc ended the show"
