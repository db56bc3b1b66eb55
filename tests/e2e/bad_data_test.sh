#!/usr/bin/env bash
# bad_data_test.sh -- a broken install: one clear line on standard error naming the file,
# status 2, no crash or hang, and the program's picture gone again.
# Usage: bad_data_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy

# CASE FILE BREAKAGE EXPECTED-STDERR-PATTERN
check_case() {
  local name=$1 file=$2 breakage=$3 pattern=$4
  rm -rf "$WORK/data"
  cp -r "$DATA" "$WORK/data"
  case "$breakage" in
    remove) rm "$WORK/data/$file" ;;
    truncate) head -c 5000 "$DATA/$file" >"$WORK/data/$file" ;;
    cut) head -c 200 "$DATA/$file" >"$WORK/data/$file" ;;
    garble) printf 'BM this is no picture' >"$WORK/data/$file" ;;
  esac
  start_island "$ISLAND" "$WORK/data"
  wait_island 20
  [ "$STATUS" -eq 2 ] || fail "$name: exit status $STATUS, not 2"
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "$name: standard error is '$(cat "$WORK/stderr")'"
  grep -Eq "$pattern" "$WORK/stderr" || fail "$name: standard error is '$(cat "$WORK/stderr")'"
  ! xwininfo -root -tree | grep -q ' 320x240+' || fail "$name: the picture stayed on the display"
  echo "ok: $name: $(cat "$WORK/stderr")"
}

check_case "missing sprite" hut.bmp remove '^island: hut\.bmp: cannot be read'
check_case "missing terrain" map.dat remove '^island: map\.dat: cannot be read'
check_case "short terrain" height.dat truncate '^island: height\.dat: ends after 5000 characters'
check_case "sprite that is no picture" suitd3.bmp garble '^island: suitd3\.bmp: BMP header cut short$'
check_case "sprite cut short" hut.bmp cut '^island: hut\.bmp: BMP pixel data cut short: 200 bytes'
check_case "tile set that is no picture" tileset.bmp garble '^island: tileset\.bmp: BMP header cut short$'
