#!/usr/bin/env bash
# special_files_test.sh -- data files that are no plain files, and pictures no loader
# should take: a FIFO, a directory or a socket in place of each kind of data file, a
# sprite as ImageMagick writes it by default (V5 header), and pictures whose header asks
# for gigabytes. Each ends at once with one line naming the file; the music only warns.
# Usage: special_files_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
cases=0

# A data folder of links to the real files, with FILE replaced as KIND says.
make_data() {  # FILE KIND
  rm -rf "$WORK/data"
  mkdir "$WORK/data"
  ln -s "$DATA"/* "$WORK/data/"
  local target="$WORK/data/$1"
  rm "$target"
  case "$2" in
    fifo) mkfifo "$target" ;;
    directory) mkdir "$target" ;;
    socket) python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$target" ;;
    v5) convert "$DATA/$1" "$target" ;;  # ImageMagick's own default BMP header
    damaged-mp3) # the first 18 s, with 5 KB overwritten at 3.7 s
      head -c 300000 "$DATA/$1" >"$target"
      python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(60000); f.write(bytes(range(256)) * 20)' "$target" ;;
    garbage-mp3) # the first 4 s without the header frame that gives the length, then garbage
      python3 - "$DATA/$1" "$target" <<'PY'
import random, sys
data = open(sys.argv[1], "rb").read()[:64000]
at = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]) if data[:3] == b"ID3" else 0
h = data[at:at + 4]
bitrate = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320][h[2] >> 4]
rate = [44100, 48000, 32000][(h[2] >> 2) & 3]
frame = 144000 * bitrate // rate + ((h[2] >> 1) & 1)
if b"Xing" in data[at:at + frame] or b"Info" in data[at:at + frame]:
    data = data[:at] + data[at + frame:]  # the length is then guessed from the file's size
random.seed(7)
open(sys.argv[2], "wb").write(data + bytes(random.randrange(256) for _ in range(20000)))
PY
      ;;
    huge) # a header asking for WIDTH x HEIGHT at 24 bits, pixels present (sparse)
      python3 - "$target" "$3" "$4" <<'PY'
import struct, sys
w, h = int(sys.argv[2]), int(sys.argv[3])
row = (w * 3 + 3) // 4 * 4
size = 54 + row * h
with open(sys.argv[1], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", size, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, row * h, 2835, 2835, 0, 0))
    f.truncate(size)
PY
      ;;
  esac
}

# Runs the program on $WORK/data; sets STATUS, ELAPSED_MS and PEAK_KB.
run_refused() {  # NAME
  local start end
  start=$(date +%s%N)
  (cd "$WORK/data" && exec /usr/bin/time -f %M -o "$WORK/peak" "$ISLAND" >"$WORK/stdout" 2>"$WORK/stderr") &
  ISLAND_PID=$!
  wait_island 2
  end=$(date +%s%N)
  ELAPSED_MS=$(( (end - start) / 1000000 ))
  PEAK_KB=$(tail -n 1 "$WORK/peak")
}

# One line on standard error matching PATTERN, and status 2.
check_refused() {  # NAME PATTERN
  [ "$STATUS" -eq 2 ] || fail "$1: exit status $STATUS, not 2; standard error: '$(cat "$WORK/stderr")'"
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] && grep -Eq "$2" "$WORK/stderr" ||
    fail "$1: standard error is '$(cat "$WORK/stderr")'"
  cases=$((cases + 1))
  echo "ok: $1: $(cat "$WORK/stderr") (${ELAPSED_MS} ms, ${PEAK_KB} KB resident at most)"
}

for kind in fifo directory; do
  for file in tileset.bmp map.dat height.dat cfire03.bmp; do
    quoted=${file//./\\.}
    what="is not a regular file"
    [ "$kind" = directory ] && what="is a directory"
    make_data "$file" "$kind"
    run_refused
    check_refused "$file as a $kind" "^island: $quoted: $what$"
  done
done
make_data office.bmp socket
run_refused
check_refused "office.bmp as a socket" '^island: office\.bmp: is not a regular file$'

make_data surfie.bmp v5
run_refused
check_refused "surfie.bmp from ImageMagick" \
  '^island: surfie\.bmp: BMP with a V5 header: save it as a plain 24-bit BMP \(BITMAPINFOHEADER\)$'

# 2 GB and more of pixels, really in the file: before, the loader took them all.
# Far below those gigabytes, the program's own start-up stays under 200 MB.
make_data tileset.bmp huge 16400 30000
run_refused
check_refused "tile set of 16400 x 30000" '^island: tileset\.bmp: BMP size 16400 x 30000 is too large; at most 16384 x 1024 pixels$'
[ "$PEAK_KB" -lt 200000 ] || fail "the oversized tile set took $PEAK_KB KB"
make_data office.bmp huge 30000 30000
run_refused
check_refused "sprite of 30000 x 30000" '^island: office\.bmp: BMP size 30000 x 30000 is too large; at most 1024 x 1024 pixels$'
[ "$PEAK_KB" -lt 200000 ] || fail "the oversized sprite took $PEAK_KB KB"

# The music is optional: whatever stands in its place, one warning and the show runs.
for kind in fifo directory; do
  make_data animation.mp3 "$kind"
  what="is not a regular file"
  [ "$kind" = directory ] && what="is a directory"
  start_island "$ISLAND" "$WORK/data"
  wait_window
  wait_tick 60
  hold_key Escape 0.3
  wait_island 5
  [ "$STATUS" -eq 0 ] || fail "animation.mp3 as a $kind: status $STATUS"
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] && grep -Eq "^island: no music: animation\.mp3: $what$" "$WORK/stderr" ||
    fail "animation.mp3 as a $kind: standard error is '$(cat "$WORK/stderr")'"
  cases=$((cases + 1))
  echo "ok: animation.mp3 as a $kind: the show ran silently to tick $(tick_now) after '$(cat "$WORK/stderr")'"
done
# A damaged track: the decoder's own complaints stay off standard error; music that
# stops well before its end gets one line, and the show goes on.
check_music() {  # NAME KIND TICK STDERR-PATTERN (empty: nothing at all)
  make_data animation.mp3 "$2"
  start_island "$ISLAND" "$WORK/data"
  wait_window
  wait_tick "$3"
  kill -0 "$ISLAND_PID" 2>/dev/null || fail "$1: the show stopped"
  hold_key Escape 0.3
  wait_island 5
  [ "$STATUS" -eq 0 ] || fail "$1: status $STATUS"
  if [ -z "$4" ]; then
    [ ! -s "$WORK/stderr" ] || fail "$1: standard error is '$(cat "$WORK/stderr")'"
  else
    [ "$(wc -l <"$WORK/stderr")" -eq 1 ] && grep -Eq "$4" "$WORK/stderr" ||
      fail "$1: standard error is '$(cat "$WORK/stderr")'"
  fi
  cases=$((cases + 1))
  echo "ok: $1: the show ran to tick $(tick_now); standard error: '$(cat "$WORK/stderr")'"
}
check_music "MP3 overwritten in the middle" damaged-mp3 330 \
  '^island: animation\.mp3: music stopped: the file is damaged at 0:0[345]$'
check_music "MP3 with garbage after the audio" garbage-mp3 330 ""
echo "ok: $cases special, oversized or damaged files, each at most one line on standard error"
