#!/usr/bin/env bash
# bad_data_test.sh -- a broken install, file by file: every picture and terrain file
# missing, unreadable, empty and cut in half in turn, and the faults a hand-edited data
# folder brings. Each gives one clear line on standard error naming the file, status 2,
# no core dump, and no window left on the display.
# Usage: bad_data_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
ulimit -c unlimited
# The unreadable case needs a user that permissions apply to: root reads anything.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chmod 755 "$WORK"
fi
cases=0

# CASE FILE BREAKAGE EXPECTED-STDERR-PATTERN
check_case() {
  local name=$1 file=$2 breakage=$3 pattern=$4
  rm -rf "$WORK/data"
  cp -r "$DATA" "$WORK/data"
  chmod -R a+rX "$WORK/data"
  local target="$WORK/data/$file" size
  size=$(stat -c %s "$DATA/$file")
  case "$breakage" in
    missing) rm "$target" ;;
    unreadable) chmod 000 "$target" ;;
    empty) : >"$target" ;;
    halved) head -c $(( size / 2 )) "$DATA/$file" >"$target" ;;
    line-breaks) fold -w 100 "$DATA/$file" >"$target" ;;
    type-beyond-tiles) { head -c 1234 "$DATA/$file"; printf 'z'; tail -c +1236 "$DATA/$file"; } >"$target" ;;
    twenty-high) convert "$DATA/$file" -crop x20+0+0 +repage -type truecolor "BMP3:$target" ;;
    not-a-bmp) printf 'GIF89a this is no BMP picture at all, whatever its name says' >"$target" ;;
  esac
  (cd "$WORK/data" && exec "${as_user[@]}" "$ISLAND" --scale 1 >"$WORK/stdout" 2>"$WORK/stderr") &
  ISLAND_PID=$!
  wait_island 20
  [ "$STATUS" -eq 2 ] || fail "$name: exit status $STATUS, not 2; standard error: '$(cat "$WORK/stderr")'"
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "$name: standard error is '$(cat "$WORK/stderr")'"
  grep -Eq "$pattern" "$WORK/stderr" || fail "$name: standard error is '$(cat "$WORK/stderr")'"
  ! ls "$WORK/data" | grep -q '^core' || fail "$name: a core dump was left"
  ! xwininfo -root -tree | grep -q ' 320x240+' || fail "$name: the picture stayed on the display"
  cases=$((cases + 1))
  echo "ok: $name: $(cat "$WORK/stderr")"
}

for path in "$DATA"/*.bmp "$DATA"/*.dat; do
  file=$(basename "$path")
  quoted=${file//./\\.}
  check_case "$file missing" "$file" missing "^island: $quoted: cannot be read: No such file or directory$"
  check_case "$file unreadable" "$file" unreadable "^island: $quoted: cannot be read: Permission denied$"
  check_case "$file empty" "$file" empty "^island: $quoted: .+"
  check_case "$file cut in half" "$file" halved "^island: $quoted: .+"
done
check_case "map.dat with line breaks" map.dat line-breaks '^island: map\.dat: column 0, row 1: a line break is not a tile type \(0 to 9\)$'
check_case "map type beyond the tile set" map.dat type-beyond-tiles "^island: map\\.dat: column 34, row 12: 'z' is not a tile type \\(0 to 9\\)$"
check_case "tile set 20 pixels high" tileset.bmp twenty-high '^island: tileset\.bmp: 20 pixels high; a tile needs 28$'
check_case "sprite that is not a BMP" surfie.bmp not-a-bmp '^island: surfie\.bmp: not a BMP image$'
check_case "height file cut short" height.dat halved '^island: height\.dat: ends after 3600 characters; 7200 are needed$'
echo "ok: $cases broken installs, each one line on standard error and status 2"
