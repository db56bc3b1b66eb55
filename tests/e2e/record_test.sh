#!/usr/bin/env bash
# record_test.sh -- tools/record.sh records five seconds of the real show: H.264 at 960 x 720
# and 60 frames a second with the island on every frame, AAC stereo holding the show's own
# track from its start, which begins right after the first picture; almost no frame lost.
# A show that fails, a missing program and a stop half-way leave nothing under OUT's name.
# Usage: record_test.sh ISLAND SOUND_MATCH DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 MATCH=$2 DATA=$3
source "$HERE/lib.sh"
RECORD=$HERE/../../tools/record.sh
RECORD_PID=""
trap 'stop_process "$RECORD_PID"; cleanup' EXIT

clip=$WORK/clip.mp4
# How well the capture kept up and how soon the music came depend on how busy the machine
# is, so a recording that misses on those alone is made once more before the test fails.
# ffmpeg's own count of the frames it dropped (and repeated in their place): on a quiet
# machine both are 0 or 1; with two cores shared with five other builds and test runs
# (load average 9 to 13) most runs lost 0 to 4 frames but some 20 to 50, so the bound is
# 5 % (15 frames), not 1 %.
for attempt in 1 2; do
  bash "$RECORD" --seconds 5 --program "$ISLAND" --data "$DATA" "$clip" 2>"$WORK/record.err" ||
    fail "record.sh failed: $(tr '\r' '\n' <"$WORK/record.err" | tail -n 3)"
  summary=$(tail -n 1 "$WORK/record.err")
  echo "$summary"
  [ -f "$clip" ] || fail "no $clip"
  [ -z "$(ls -A "$WORK" | grep '^\.record-')" ] || fail "a partial file was left beside OUT"
  [[ "$summary" =~ of\ ([0-9]+)\ frames\ ([0-9]+)\ dropped,\ ([0-9]+)\ repeated ]] || fail "no count of dropped frames"
  frames=${BASH_REMATCH[1]} dropped=${BASH_REMATCH[2]} repeated=${BASH_REMATCH[3]}
  [ "$frames" -eq 300 ] || fail "$frames frames, not 300"
  delay_ms=$(sed -n 's/^record: the music starts \([0-9-]*\) ms after the first picture$/\1/p' "$WORK/record.err")
  [ -n "$delay_ms" ] || fail "record.sh did not say when the music started"
  [ "$delay_ms" -lt 0 ] && delay_ms=0
  lost=""
  [ $(( dropped * 100 )) -lt $(( frames * 5 )) ] && [ $(( repeated * 100 )) -lt $(( frames * 5 )) ] ||
    lost="too many frames lost: $dropped dropped, $repeated repeated of $frames"
  [ "$delay_ms" -le 100 ] || lost="the music started $delay_ms ms after the first picture"
  [ -z "$lost" ] && break
  [ "$attempt" -eq 2 ] && fail "$lost, twice"
  echo "$lost; recording again"
done

# The streams, as a browser would see them.
ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,pix_fmt,avg_frame_rate,channels \
  -show_entries format=duration -of default=nw=1 "$clip" >"$WORK/probe.txt" || fail "ffprobe cannot read the clip"
python3 - "$WORK/probe.txt" <<'PY' || fail "the streams are not as expected: $(tr '\n' ' ' <"$WORK/probe.txt")"
import sys
streams, current, duration = [], None, None
for line in open(sys.argv[1]):
    key, _, value = line.strip().partition("=")
    if key == "codec_name":
        current = {"codec_name": value}
        streams.append(current)
    elif key == "duration":
        duration = float(value)
    elif current is not None:
        current[key] = value
video = [s for s in streams if s.get("codec_type") == "video"]
audio = [s for s in streams if s.get("codec_type") == "audio"]
assert len(video) == 1 and len(audio) == 1, streams
v, a = video[0], audio[0]
assert (v["codec_name"], v["width"], v["height"], v["pix_fmt"]) == ("h264", "960", "720", "yuv420p"), v
num, den = v["avg_frame_rate"].split("/")
assert abs(int(num) / int(den) - 60) < 0.5, v["avg_frame_rate"]
assert (a["codec_name"], a["channels"]) == ("aac", "2"), a
assert abs(duration - 5) <= 0.2, duration
PY

# Every frame shows the island: a black display has nothing above a dim grey.
ffmpeg -nostdin -v error -i "$clip" -map 0:v -vf scale=80:60 -f rawvideo -pix_fmt gray "$WORK/frames.gray" ||
  fail "cannot decode the picture"
python3 - "$WORK/frames.gray" <<'PY' || fail "the picture is not the island throughout"
import sys
data = open(sys.argv[1], "rb").read()
size = 80 * 60
frames = [data[i:i + size] for i in range(0, len(data), size)]
assert 295 <= len(frames) <= 305, f"{len(frames)} frames"
dark = [i for i, f in enumerate(frames) if sum(1 for v in f if v > 24) < size // 2]
assert not dark, f"black frames at {dark[:10]}"
PY

# The sound is the show's track from its start, and starts right after the first picture
# (frame 0): no earlier, and at most 100 ms later.
ffmpeg -nostdin -v error -i "$clip" -map 0:a -f s16le -ac 2 -ar 44100 "$WORK/music.raw" || fail "cannot decode the sound"
lame --quiet --decode "$DATA/animation.mp3" "$WORK/track.wav" || fail "cannot decode the track"
"$MATCH" "$WORK/music.raw" "$WORK/track.wav" 1.5 >"$WORK/match.txt" ||
  fail "the sound is not the start of the track, or silent: $(cat "$WORK/match.txt")"
read -r _ correlation _ lag _ dbfs _ < "$WORK/match.txt"
echo "sound: correlation $correlation, level $dbfs dBFS, starts $lag samples after the first picture"
[ "$lag" -ge 0 ] && [ "$lag" -le 4410 ] || fail "the music starts $lag samples from the first picture"
# ... and where the recorder saw it start while the show ran, to a few milliseconds.
[ $(( lag * 1000 / 44100 - delay_ms )) -le 5 ] && [ $(( delay_ms - lag * 1000 / 44100 )) -le 5 ] ||
  fail "the music sounds $lag samples after the first picture, but it started $delay_ms ms after it"

# Failures: one line, a non-zero status, and no OUT.
expect_failure() {  # WHAT PATTERN RECORD-ARGUMENTS...
  local what=$1 pattern=$2 status
  shift 2
  bash "$RECORD" "$@" 2>"$WORK/fail.err"
  status=$?
  [ "$status" -ne 0 ] || fail "$what: status 0"
  [ ! -e "$WORK/failed.mp4" ] || fail "$what: left $WORK/failed.mp4 behind"
  [ -z "$(ls -A "$WORK" | grep '^\.record-')" ] || fail "$what: left a partial file"
  local last
  last=$(tr '\r' '\n' <"$WORK/fail.err" | grep -v '^record: *[0-9.]* s of' | grep -v '^$')
  [ "$(wc -l <<<"$last")" -eq 1 ] && grep -q "$pattern" <<<"$last" || fail "$what: stderr is not one line: $last"
  echo "$what: $last"
}
expect_failure "no program" "no such program" --seconds 2 --program "$WORK/no-island" --data "$DATA" "$WORK/failed.mp4"
mkdir "$WORK/empty"
expect_failure "the show fails" "the show failed with status 2" --seconds 2 --program "$ISLAND" --data "$WORK/empty" "$WORK/failed.mp4"

# Stopped half-way: TERM while it records.
bash "$RECORD" --seconds 30 --program "$ISLAND" --data "$DATA" "$WORK/failed.mp4" 2>"$WORK/stop.err" &
RECORD_PID=$!
for _ in $(seq 600); do
  grep -q ' s of 30 s' "$WORK/stop.err" && break
  sleep 0.05
done
grep -q ' s of 30 s' "$WORK/stop.err" || fail "the stopped recording never started: $(head -c 300 "$WORK/stop.err")"
kill -TERM "$RECORD_PID"
wait "$RECORD_PID"
status=$?
RECORD_PID=""
[ "$status" -ne 0 ] || fail "a stopped recording ended with status 0"
[ ! -e "$WORK/failed.mp4" ] && [ -z "$(ls -A "$WORK" | grep '^\.record-')" ] || fail "a stopped recording left a file"
echo "ok"
