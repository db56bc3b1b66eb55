#!/usr/bin/env bash
# credits_esc_test.sh -- Esc during the credits: the show is let run to its credits pages,
# then Esc ends it at once, cleanly, with status 0 and before the credits' own end.
# Beside it, four more shows in windows, drawing at 60 frames a second so that they
# cost little, reach the credits too and are ended there by INT, TERM, HUP and QUIT:
# status 128 + the signal's number, no core, a trace that ends whole.
# Usage: credits_esc_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
start_island "$ISLAND" "$DATA"
wait_window

# The signalled shows, each in a folder of links to the data (where a core would land).
signals=("INT 2" "TERM 15" "HUP 1" "QUIT 3")
signal_pids=()
ulimit -c unlimited
for case in "${signals[@]}"; do
  read -r name _ <<<"$case"
  mkdir "$WORK/$name"
  ln -s "$DATA"/* "$WORK/$name/"
  (cd "$WORK/$name" && exec stdbuf -oL "$ISLAND" --window --fps 60 >"$WORK/$name.out" 2>"$WORK/$name.err") &
  signal_pids+=($!)
done
cleanup_signalled() {
  for pid in "${signal_pids[@]}"; do stop_process "$pid"; done
  cleanup
}
trap cleanup_signalled EXIT

for _ in $(seq 400); do
  now=$(tick_now)
  [ -n "$now" ] && [ "$now" -ge 20900 ] && break
  sleep 1
done
wait_tick 20900
# The signalled shows started a moment later: each must be as far.
for case in "${signals[@]}"; do
  read -r name _ <<<"$case"
  for _ in $(seq 200); do
    last=$(tail -c 65536 "$WORK/$name.out" | grep -o 'EVENTTIMER [0-9]*' | tail -n 1)
    [ "${last#EVENTTIMER }" -ge 20900 ] 2>/dev/null && break
    sleep 0.1
  done
done
# The credits print no line ends, so their ticks reach the trace in large pieces:
# go by the clock from the last update before them (tick 21000 is 100 ticks on).
sleep 5

# All four signals and Esc go out within a second or two, the checks come after: the
# credits last ten seconds.
sent=$(date +%s%N)
for i in "${!signals[@]}"; do
  read -r name _ <<<"${signals[$i]}"
  kill -s "$name" "${signal_pids[$i]}"
done
ended=()
for i in "${!signals[@]}"; do
  for _ in $(seq 100); do kill -0 "${signal_pids[$i]}" 2>/dev/null || break; sleep 0.02; done
  ended+=("$(( ($(date +%s%N) - sent) / 1000000 ))")
done
hold_key Escape 0.3
wait_island 10
for i in "${!signals[@]}"; do
  read -r name number <<<"${signals[$i]}"
  pid=${signal_pids[$i]}
  kill -0 "$pid" 2>/dev/null && fail "SIG$name during the credits: the show did not end within 2 s"
  wait "$pid"
  status=$?
  check_signal_end "SIG$name during the credits" "$number" "$status" "$WORK/$name.out" "$WORK/$name.err" \
    "$WORK/$name" 21000
  last=$(grep -o 'EVENTTIMER [0-9]*' "$WORK/$name.out" | tail -n 1)
  [ "${last#EVENTTIMER }" -lt 21600 ] || fail "SIG$name: the credits ran to their end before the signal"
  echo "ok: SIG$name during the credits: status $status within ${ended[$i]} ms of the signals, at tick ${last#EVENTTIMER }"
done

[ "$STATUS" -eq 0 ] || fail "Esc during the credits: status $STATUS"
last=$(tick_now)
[ "$last" -ge 21000 ] || fail "Esc came before the credits (tick $last)"
[ "$last" -lt 21600 ] || fail "the credits ran to their end (tick $last) before Esc was seen"
[ ! -s "$WORK/stderr" ] || fail "standard error is '$(cat "$WORK/stderr")'"
echo "ok: Esc during the credits ended the show with status 0 at tick $last"
