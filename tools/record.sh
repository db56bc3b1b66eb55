#!/usr/bin/env bash
# record.sh -- records the running show, picture and music, to an MP4 that browsers play.
#
# usage: tools/record.sh [--seconds N] [--scale N] [--data DIR] [--program PATH] OUT.mp4
#   --seconds N    record N seconds from the first picture (default: the whole show, which
#                  ends by itself after 360 s)
#   --scale N      enlarge the 320 x 240 picture N times, pixel for pixel (default 3: 960 x 720)
#   --data DIR     the folder the show runs from (default: data/ of this clone)
#   --program PATH the show to run (default: build/island, built first when missing)
#
# The show runs on a private Xvfb of exactly its own size. While it plays, ffmpeg grabs the
# screen 60 times a second into a lossless file and SDL's disk driver writes the music to a
# raw file; only when the show is over are both cut to the first picture, put in step,
# enlarged and encoded (H.264 CRF 18 yuv420p, AAC 192 kb/s), so that the capture costs little
# and drops nothing on a busy machine. OUT appears only when all of it has worked.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: tools/record.sh [--seconds N] [--scale N] [--data DIR] [--program PATH] OUT.mp4" >&2
  exit 2
}
die() {
  echo "record: $*" >&2
  exit 1
}

seconds=0 scale=3 data=$top/data program="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds|--scale|--data|--program)
      [ $# -ge 2 ] || usage
      case "$1" in
        --seconds) seconds=$2 ;;
        --scale) scale=$2 ;;
        --data) data=$2 ;;
        --program) program=$2 ;;
      esac
      shift 2 ;;
    -h|--help) usage ;;
    -*) echo "record: unknown option $1" >&2; usage ;;
    *) [ -z "$out" ] || usage; out=$1; shift ;;
  esac
done
[ -n "$out" ] || usage
[[ "$seconds" =~ ^[0-9]+$ ]] || die "--seconds takes a whole number of seconds, not '$seconds'"
[[ "$scale" =~ ^[1-9][0-9]?$ ]] || die "--scale takes a whole number from 1 to 99, not '$scale'"

for tool in ffmpeg python3; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup installs it)"
done
command -v Xvfb >/dev/null || die "Xvfb is not installed (scripts/setup installs it)"
[ -d "$data" ] || die "$data: no such folder"
data=$(cd "$data" && pwd)
if [ -z "$program" ]; then
  program=$top/build/island
  if [ ! -x "$program" ]; then
    echo "record: building the show first" >&2
    { cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
      cmake --build "$top/build" -j "$(nproc)" --target island; } >/dev/null || die "the show does not build"
  fi
fi
[ -x "$program" ] || die "$program: no such program"
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
outdir=$(dirname "$out")
[ -d "$outdir" ] && [ -w "$outdir" ] || die "$out: cannot write there"

work=$(mktemp -d /tmp/island-record-XXXXXX)
# The final file is written beside OUT, so that renaming it is the last, whole step.
partial=$(mktemp "$outdir/.record-XXXXXX.mp4")
xvfb_pid="" capture_pid="" sync_pid="" encode_pid=""

# Stops one process of ours by its id: TERM, then KILL if it lingers.
stop_process() {  # PID
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop_process "$sync_pid"    # which ends the show it runs
  stop_process "$encode_pid"
  stop_process "$capture_pid"
  stop_process "$xvfb_pid"
  rm -rf "$work"
  rm -f "$partial"
}
trap cleanup EXIT
trap 'echo >&2; echo "record: interrupted, nothing written" >&2; exit 130' INT TERM

# A display of exactly the show's size, black until the show draws on it.
Xvfb -displayfd 3 -screen 0 320x240x24 -br -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || die "Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

# The capture: 60 grabs a second, each kept exactly as it was with the moment it was
# taken, to the microsecond. They are put on the 60-a-second timeline only when encoding,
# where ffmpeg counts the frames that came too late for their place. x264's lossless RGB
# mode encodes on threads of its own, so the grabbing thread keeps its pace on a busy
# machine (FFV1, in that thread, missed one frame in five under load). The second, empty
# output counts the late frames while the show runs, for the progress line.
ffmpeg -nostdin -hide_banner -f x11grab -draw_mouse 0 -framerate 60 -video_size 320x240 -i "$DISPLAY+0,0" \
  -map 0 -c:v libx264rgb -qp 0 -preset ultrafast -fps_mode passthrough -enc_time_base -1 -y "$work/capture.nut" \
  -map 0 -r 60 -fps_mode cfr -f null - \
  -stats_period 0.1 -progress "$work/capture.progress" 2>"$work/capture.log" &
capture_pid=$!
for _ in $(seq 200); do
  grep -q '^frame=[1-9]' "$work/capture.progress" 2>/dev/null && break
  kill -0 "$capture_pid" 2>/dev/null || break
  sleep 0.05
done
grep -q '^frame=[1-9]' "$work/capture.progress" 2>/dev/null ||
  die "ffmpeg cannot capture the display: $(grep -v '^ ' "$work/capture.log" | tail -n 1)"

# In the background, so that a signal to this script is acted on at once.
python3 "$top/tools/record_sync.py" run "$program" "$data" "$work/music.raw" "$seconds" \
  "$work/capture.progress" "$work/timing.json" &
sync_pid=$!
wait "$sync_pid"
sync_pid=""

# The show is over: let ffmpeg finish its file (q on its own, as on a terminal).
kill -INT "$capture_pid"
# ffmpeg ends with status 255 when it stops on a signal, however cleanly.
wait "$capture_pid" || grep -q 'Exiting normally' "$work/capture.log" ||
  die "the capture failed: $(grep -v '^ ' "$work/capture.log" | tail -n 1)"
capture_pid=""

aligned=$(python3 "$top/tools/record_sync.py" align "$work/capture.nut" "$work/capture.log" \
  "$work/timing.json" "$work/music.raw" "$seconds")
eval "$aligned"
if [ "$audio_shift" -ge 0 ]; then
  music="adelay=delays=${audio_shift}S:all=1"
else
  music="atrim=start_sample=$(( -audio_shift )),asetpts=PTS-STARTPTS"
fi
duration=$(awk "BEGIN { printf \"%.3f\", $frames / 60 }")
echo "record: the music starts ${music_delay_ms} ms after the first picture" >&2

# From the first picture on, each pixel a SCALE x SCALE block, in the colours players assume
# for HD video; 44100 / 60 = 735 samples to a frame, so the music ends with the last picture.
picture="trim=start=$first_time,setpts=PTS-STARTPTS"
picture+=",scale=iw*$scale:ih*$scale:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p"
music+=",apad,atrim=end_sample=$(( frames * 735 ))"
ffmpeg -nostdin -hide_banner -v error -i "$work/capture.nut" -f s16le -ar 44100 -ac 2 -i "$work/music.raw" \
  -filter_complex "[0:v]$picture[v];[1:a]$music[a]" -map '[v]' -map '[a]' \
  -r 60 -fps_mode cfr -frames:v "$frames" -c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p \
  -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv \
  -c:a aac -b:a 192k -ac 2 -movflags +faststart -progress "$work/encode.progress" -f mp4 -y "$partial" \
  2>"$work/encode.log" &
encode_pid=$!
encode_started=$(date +%s)
while kill -0 "$encode_pid" 2>/dev/null; do
  done_us=$(grep -o '^out_time_us=[0-9]*' "$work/encode.progress" 2>/dev/null | tail -n 1 | cut -d= -f2 || true)
  printf '\rrecord: encoding %6.1f s of %s s  ' "$(awk "BEGIN { print ${done_us:-0} / 1e6 }")" "$duration" >&2
  sleep 1
done
echo >&2
wait "$encode_pid" || die "encoding failed: $(tail -n 1 "$work/encode.log")"
encode_pid=""
count() {  # KEY: the last value ffmpeg reported for it
  grep -o "^$1=[0-9]*" "$work/encode.progress" | tail -n 1 | cut -d= -f2
}
mv -f "$partial" "$out"
echo "record: $out: $duration s at $(( 320 * scale )) x $(( 240 * scale )), $(du -h "$out" | cut -f1)," \
  "encoded in $(( $(date +%s) - encode_started )) s; of $frames frames $(count drop_frames) dropped," \
  "$(count dup_frames) repeated" >&2
