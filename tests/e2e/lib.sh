# lib.sh -- shared steps of the end-to-end tests: a private Xvfb, the program in the
# background, screenshots of its picture, and checks that fail the test with a message.
# Sourced by the test scripts; every script ends with the Xvfb it started.

set -u
WORK=$(mktemp -d /tmp/island-e2e-XXXXXX)
XVFB_PID=""
ISLAND_PID=""
# The program's options in start_island. --scale 1 is the library's own 320 x 240
# mode, whose picture the checks below find and capture pixel for pixel; a test of
# the scaled picture sets its own.
ISLAND_OPTIONS=(--scale 1)

# Stops one process of ours, by its id, and never waits on it for long.
stop_process() {  # PID
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 30); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null
}

cleanup() {
  stop_process "$ISLAND_PID"
  stop_process "$XVFB_PID"
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts an Xvfb of our own on a free display and points DISPLAY at it.
start_xvfb() {  # [WIDTHxHEIGHT, default 640x480]
  Xvfb -displayfd 3 -screen 0 "${1:-640x480}x24" -nolisten tcp 3>"$WORK/display" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$WORK/display")"
}

# Runs the program from a data folder in the background; its output goes to $WORK.
# The trace is line-buffered so that the test can follow the show's clock in it.
start_island() {  # ISLAND DATA_DIR
  (cd "$2" && exec stdbuf -oL "$1" "${ISLAND_OPTIONS[@]}" >"$WORK/stdout" 2>"$WORK/stderr") &
  ISLAND_PID=$!
}

# The last tick the trace has reached (it lags by at most one world update). Late in
# the show one update's text runs to some 20 KB, so the tail read must hold several.
tick_now() {
  local last
  last=$(tail -c 65536 "$WORK/stdout" 2>/dev/null | grep -o 'EVENTTIMER [0-9]*' | tail -n 1)
  echo "${last#EVENTTIMER }"
}

# Waits until the show's clock has reached a tick.
wait_tick() {  # TICK
  for _ in $(seq 1200); do
    local now
    now=$(tick_now)
    [ -n "$now" ] && [ "$now" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "the show did not reach tick $1"
}

# Fails unless the clock is still before a tick: what was just seen belongs to the
# camera view that lasts until then.
before_tick() {  # TICK WHAT
  local now
  now=$(tick_now)
  [ "$now" -lt "$1" ] || fail "$2 came too late: the trace was already at tick $now (machine too busy?)"
}

# Waits for the program to end by itself; sets STATUS, fails after $2 seconds.
wait_island() {  # TIMEOUT
  for _ in $(seq $(( $1 * 10 ))); do
    if ! kill -0 "$ISLAND_PID" 2>/dev/null; then
      wait "$ISLAND_PID"
      STATUS=$?
      ISLAND_PID=""
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end within $1 s"
}

# The ticks in a trace file: checks they run 1, 2, 3 ... and prints the last.
last_tick_in_order() {  # TRACE
  python3 - "$1" <<'PY'
import re, sys
ticks = [int(t) for t in re.findall(r"\[EVENTTIMER (\d+)\]", open(sys.argv[1], encoding="latin-1").read())]
assert ticks == list(range(1, len(ticks) + 1)), f"ticks out of order near {ticks[:3]}...{ticks[-3:]}"
print(ticks[-1] if ticks else 0)
PY
}

# Checks a show that a signal ended: status 128 + N, no core left in its folder,
# nothing on standard error, and a trace with every tick in order up to at least a
# tick, ending on a whole entry: a tick, or an update record with its line end.
check_signal_end() {  # NAME NUMBER STATUS TRACE STDERR FOLDER LEAST_TICK
  [ "$3" -eq $((128 + $2)) ] || fail "$1: status $3, not $((128 + $2)); standard error: '$(cat "$5")'"
  ! ls "$6" | grep -q '^core' || fail "$1: a core was left"
  [ ! -s "$5" ] || fail "$1: standard error is '$(cat "$5")'"
  python3 - "$4" "$7" <<'PY' || fail "$1: the trace does not end whole"
import re, sys
trace = open(sys.argv[1], encoding="latin-1").read()
ticks = [int(t) for t in re.findall(r"\[EVENTTIMER (\d+)\]", trace)]
assert ticks == list(range(1, len(ticks) + 1)), f"ticks {ticks[:2]}...{ticks[-2:]}"
assert ticks and ticks[-1] >= int(sys.argv[2]), f"the last tick is {ticks[-1:]}"
assert re.search(r"\[EVENTTIMER \d+\]$", trace) or trace.endswith("\n"), repr(trace[-60:])
assert trace.count("[") == trace.count("]"), "a torn entry"
PY
}

# Waits until the program's picture is on the display.
wait_window() {
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q ' 320x240+' && return 0
    sleep 0.1
  done
  if [ -n "$ISLAND_PID" ] && ! kill -0 "$ISLAND_PID" 2>/dev/null; then
    fail "no 320 x 240 picture appeared: the program ended; standard output '$(head -c 200 "$WORK/stdout" 2>/dev/null)', standard error '$(head -c 400 "$WORK/stderr" 2>/dev/null)'"
  fi
  fail "no 320 x 240 picture appeared"
}

# Holds a key for a while: the program polls held keys, so a tap as short as
# xdotool's own can fall between two passes and go unseen.
hold_key() {  # KEY SECONDS
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# Saves the program's 320 x 240 picture as a PNG.
screenshot() {  # OUT.png
  local at
  at=$(xwininfo -root -tree | grep -o ' 320x240+[0-9]*+[0-9]*  +[0-9]*+[0-9]*' | head -n 1 | awk '{print $2}')
  [ -n "$at" ] || fail "no 320 x 240 picture to capture"
  local x=${at#+}; x=${x%%+*}
  local y=${at##*+}
  xwd -root -silent | convert xwd:- -crop "320x240+$x+$y" +repage "$1"
}

# Waits until a window of a size is on the display and sets WIN_X and WIN_Y to its
# place. Full screen, the library's own window sits inside one that covers the screen.
wait_window_of() {  # WIDTHxHEIGHT
  for _ in $(seq 100); do
    local at
    at=$(xwininfo -root -tree 2>/dev/null | sed -n "s/.*)  $1+\([0-9]*\)+\([0-9]*\) .*/\1 \2/p" | head -n 1)
    if [ -n "$at" ]; then
      read -r WIN_X WIN_Y <<<"$at"
      return 0
    fi
    sleep 0.1
  done
  fail "no $1 window appeared"
}

# Saves the picture shown at SCALE with its top-left corner at (X, Y), shrunk back to
# 320 x 240 by taking one pixel of every SCALE x SCALE block, each of which must be of
# one colour; the whole screen goes to $WORK/screen.png. The show is held still
# (SIGSTOP) while the screen is grabbed; its clock runs on meanwhile. The picture
# reaches the display a row at a time, so a grab can land between two frames: it is
# taken again, up to three times, for one whose blocks are all whole; failing that,
# the first torn across a single row of blocks (above it one frame, below the next).
scaled_screenshot() {  # OUT.png X Y SCALE
  local w=$((320 * $4)) h=$((240 * $4)) torn=""
  for n in 1 2 3; do
    kill -STOP "$ISLAND_PID"
    xwd -root -silent >"$WORK/grab.xwd"
    kill -CONT "$ISLAND_PID"
    convert "xwd:$WORK/grab.xwd" "$WORK/screen-$n.png"
    convert "$WORK/screen-$n.png" -crop "${w}x${h}+$2+$3" +repage "$WORK/picture.ppm"
    convert "$WORK/picture.ppm" -sample 320x240 "$WORK/small-$n.png"
    convert "$WORK/small-$n.png" -sample "${w}x${h}" "$WORK/blocks.ppm"
    if [ "$(compare -metric AE "$WORK/picture.ppm" "$WORK/blocks.ppm" null: 2>&1)" = 0 ]; then
      cp "$WORK/small-$n.png" "$1"
      cp "$WORK/screen-$n.png" "$WORK/screen.png"
      return 0
    fi
    # The rows that hold pixels unlike their block's: "HEIGHT +TOP".
    local rows height top
    rows=$(compare "$WORK/picture.ppm" "$WORK/blocks.ppm" -compose src -highlight-color white \
      -lowlight-color black png:- 2>/dev/null | convert png:- -trim -format '%h %Y' info:)
    height=${rows% *} top=${rows#* +}
    if [ -z "$torn" ] && [ $((top / $4)) -eq $(((top + height - 1) / $4)) ]; then
      torn=$n
    fi
  done
  [ -n "$torn" ] || fail "the picture at scale $4 is not made of whole $4 x $4 blocks"
  echo "note: three grabs fell between two frames; grab $torn is torn within one row of blocks"
  cp "$WORK/small-$torn.png" "$1"
  cp "$WORK/screen-$torn.png" "$WORK/screen.png"
}

# The reference view whose picture best matches a screenshot: prints "COLUMN ROW SHARE".
best_view() {  # SHOT COLUMN,ROW ...
  local shot=$1; shift
  local refs=()
  for view in "$@"; do
    local ref="$WORK/view-${view/,/-}.bmp"
    [ -f "$ref" ] || (cd "$DATA" && "$RENDER_VIEW" "$ref" "${view%,*}" "${view#*,}") || fail "cannot render $view"
    refs+=("$ref")
  done
  python3 "$HERE/match_view.py" "$shot" "${refs[@]}" | head -n 1 |
    sed -E 's#.*/view-([0-9]+)-([0-9]+)\.bmp#\1 \2#'
}
