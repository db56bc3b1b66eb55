#!/usr/bin/env bash
# signals_test.sh -- INT, TERM, HUP and QUIT mid-show end it the way Esc does: status
# 128 + the signal's number, soon, no core, no word from the graphics library, and a
# trace that ends on a whole entry with every tick in order.
# Usage: signals_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"
export SDL_AUDIODRIVER=dummy

# A folder of links to the data, so that a core, should one be left, is seen here.
mkdir "$WORK/run"
ln -s "$DATA"/* "$WORK/run/"
ulimit -c unlimited

start_xvfb
# Each signal in another of the ways the show is presented, the frame cap among them.
cases=(
  "INT 2"
  "TERM 15 --window"
  "HUP 1 --scale 1"
  "QUIT 3 --fps 60"
)
for case in "${cases[@]}"; do
  read -r name number options <<<"$case"
  # shellcheck disable=SC2206 # the options are words
  ISLAND_OPTIONS=($options)
  start_island "$ISLAND" "$WORK/run"
  wait_tick 120
  sent=$(date +%s%N)
  kill -s "$name" "$ISLAND_PID"
  wait_island 10
  took=$(( ($(date +%s%N) - sent) / 1000000 ))
  check_signal_end "SIG$name" "$number" "$STATUS" "$WORK/stdout" "$WORK/stderr" "$WORK/run" 120
  echo "ok: SIG$name${options:+ ($options)}: status $STATUS after $took ms, at tick $(tick_now), trace whole"
done
