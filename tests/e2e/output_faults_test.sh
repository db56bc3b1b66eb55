#!/usr/bin/env bash
# output_faults_test.sh -- a standard output that pushes back or fails: a non-blocking
# pipe whose reader pauses, /dev/full, and Esc while the reader takes nothing. The show
# runs on; text is kept while the buffer holds it, a loss is told in one line, and the
# program does not linger after Esc.
# Usage: output_faults_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# A non-blocking pipe (as an event loop might hand over) whose reader pauses 12 s:
# the pipe fills within a second or two, the buffer holds the rest, and once the
# reader wakes every tick arrives in order.
rm -f "$WORK/wake"
( (cd "$DATA" && exec python3 -c '
import fcntl, os, sys
fcntl.fcntl(1, fcntl.F_SETFL, fcntl.fcntl(1, fcntl.F_GETFL) | os.O_NONBLOCK)
os.execv(sys.argv[1], sys.argv[1:])' "$ISLAND" "${ISLAND_OPTIONS[@]}" 2>"$WORK/stderr") |
    (while [ ! -e "$WORK/wake" ]; do sleep 0.1; done; cat >"$WORK/stdout")
  exit "${PIPESTATUS[0]}" ) &
ISLAND_PID=$!
wait_window
started=$(date +%s)
sleep 12
pressed=$(date +%s)
touch "$WORK/wake"  # before Esc: at exit a reader gets one second to take the rest
hold_key Escape 0.3
wait_island 20
[ "$STATUS" -eq 0 ] || fail "non-blocking pipe: status $STATUS; standard error: '$(cat "$WORK/stderr")'"
[ ! -s "$WORK/stderr" ] || fail "non-blocking pipe: standard error is '$(cat "$WORK/stderr")'"
last=$(last_tick_in_order "$WORK/stdout") || fail "non-blocking pipe: the trace is broken"
size=$(stat -c %s "$WORK/stdout")
[ "$size" -gt 65536 ] || fail "non-blocking pipe: only $size bytes of trace, too few to have filled the pipe"
[ "$last" -ge $(( (pressed - started - 1) * 60 )) ] || fail "non-blocking pipe: the trace ends at tick $last"
echo "ok: non-blocking pipe, reader paused 12 s: $size bytes of trace to tick $last arrived in order"

# Standard output on a full device: one line says from which tick the trace is lost,
# and the show runs on to Esc.
(cd "$DATA" && exec "$ISLAND" "${ISLAND_OPTIONS[@]}" >/dev/full 2>"$WORK/stderr") &
ISLAND_PID=$!
wait_window
sleep 3
kill -0 "$ISLAND_PID" 2>/dev/null || fail "/dev/full: the show stopped"
hold_key Escape 0.3
wait_island 10
[ "$STATUS" -eq 0 ] || fail "/dev/full: status $STATUS"
[ "$(wc -l <"$WORK/stderr")" -eq 1 ] &&
  grep -Eq '^island: standard output: No space left on device; trace text lost from tick [0-9]+ on$' "$WORK/stderr" ||
  fail "/dev/full: standard error is '$(cat "$WORK/stderr")'"
echo "ok: standard output on /dev/full: the show ran on after '$(cat "$WORK/stderr")'"

# Esc while the reader takes nothing at all: the window goes, and the process with it
# after at most a second of waiting for the reader (it was five), and one line says
# from which tick the trace was not written.
# The reader's pipe is cut to one page, so the height echo alone fills it.
mkfifo "$WORK/out"
python3 -c '
import fcntl, os, sys, time
reader = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(reader, 1031, 4096)  # F_SETPIPE_SZ
open(sys.argv[2], "w").close()
time.sleep(60)' "$WORK/out" "$WORK/reader-ready" &
SLEEPER=$!
for _ in $(seq 100); do
  [ -e "$WORK/reader-ready" ] && break
  sleep 0.1
done
[ -e "$WORK/reader-ready" ] || fail "the reader that takes nothing did not start"
(cd "$DATA" && exec "$ISLAND" "${ISLAND_OPTIONS[@]}" >"$WORK/out" 2>"$WORK/stderr") &
ISLAND_PID=$!
wait_window
sleep 2
kill -0 "$SLEEPER" 2>/dev/null || fail "the reader that takes nothing has gone"
xdotool keydown Escape
pressed=$(now_ms)
for _ in $(seq 100); do
  kill -0 "$ISLAND_PID" 2>/dev/null || break
  sleep 0.05
done
gone=$(now_ms)
xdotool keyup Escape
wait_island 10
stop_process "$SLEEPER"
[ "$STATUS" -eq 0 ] || fail "reader that takes nothing: status $STATUS"
[ "$(wc -l <"$WORK/stderr")" -eq 1 ] &&
  grep -Eq '^island: standard output: nothing taken for a second at exit; trace text lost from tick [0-9]+ on$' "$WORK/stderr" ||
  fail "reader that takes nothing: standard error is '$(cat "$WORK/stderr")'"
# The drain gives up after 1 s; the rest is a tick's wait for the key and a busy machine.
[ $(( gone - pressed )) -le 2500 ] || fail "reader that takes nothing: the process lingered $(( gone - pressed )) ms after Esc"
echo "ok: Esc with a reader that takes nothing: process gone $(( gone - pressed )) ms after the key, after '$(cat "$WORK/stderr")'"
