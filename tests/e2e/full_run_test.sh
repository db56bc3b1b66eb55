#!/usr/bin/env bash
# full_run_test.sh -- the whole show under Xvfb: it ends by itself with status 0 after six
# minutes, every tick traced in order, no world update during the credits, islanders
# turning into surfies and walkers into suits once the offices stand, and memory flat
# after start-up. With --hostile it runs without a sound device or a music file, its
# trace read by a reader that takes it in bursts three quarters of a second apart (at
# exit the program gives a reader that takes nothing one second).
# Usage: full_run_test.sh ISLAND DATA_DIR [--hostile]
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2 MODE=${3:-}
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
started=$(date +%s)
if [ "$MODE" = --hostile ]; then
  cp -r "$DATA" "$WORK/data"
  rm "$WORK/data/animation.mp3"
  mkfifo "$WORK/trace"
  python3 - "$WORK/trace" "$WORK/stdout" <<'PY' &
import os, select, sys, time
source, sink = os.open(sys.argv[1], os.O_RDONLY), open(sys.argv[2], "wb")
ended = False
while not ended:
    time.sleep(0.75)
    # Take what has piled up: read until the pipe stays empty for a moment, or a second is spent.
    until = time.monotonic() + 1
    while time.monotonic() < until and select.select([source], [], [], 0.05)[0]:
        chunk = os.read(source, 1 << 20)
        if not chunk:
            ended = True
            break
        sink.write(chunk)
PY
  READER_PID=$!
  (cd "$WORK/data" && SDL_AUDIODRIVER=alsa AUDIODEV=hw:99,0 exec "$ISLAND" >"$WORK/trace" 2>"$WORK/stderr") &
  ISLAND_PID=$!
else
  ISLAND_OPTIONS=()  # as a viewer starts it: full screen, enlarged
  start_island "$ISLAND" "$DATA"
fi
# Resident memory every five seconds: seconds since start, current, peak (kB).
(while kill -0 "$ISLAND_PID" 2>/dev/null; do
   awk -v t=$(( $(date +%s) - started )) '/^VmRSS/ {r=$2} /^VmHWM/ {h=$2} END {if (r) print t, r, h}' \
     "/proc/$ISLAND_PID/status" 2>/dev/null
   sleep 5
 done) >"$WORK/memory" &
wait_island 420
elapsed=$(( $(date +%s) - started ))
[ "$MODE" = --hostile ] && wait "$READER_PID"
[ "$STATUS" -eq 0 ] || fail "the show ended with status $STATUS"
[ "$elapsed" -ge 358 ] && [ "$elapsed" -le 375 ] || fail "the show took $elapsed s, not about 360"

python3 - "$WORK/stdout" <<'PY'
import re, sys
trace = open(sys.argv[1], encoding="latin-1").read()
ticks = [int(t) for t in re.findall(r"\[EVENTTIMER (\d+)\]", trace)]
assert ticks == list(range(1, 21601)), f"{len(ticks)} ticks, last {ticks[-1:]}"
credits = trace.index("[EVENTTIMER 21000]")
assert "SPRITE ME" not in trace[credits:], "a world update during the credits"
first_office = trace.index("[EVENTTIMER 5100]")
to_surfie = to_suit = 0
previous = []
for at, line in ((m.start(), m.group(0)) for m in re.finditer(r"SPRITE ME: [^\n]*\n(?:[^S\[][^\n]*\n)*", trace)):
    kinds = re.findall(r"(?:^SPRITE ME: |\) |\n|^)(\d+) ", re.sub(r"count1 \d+ , count2 \d+ \n", "", line))
    for was, now in zip(previous, kinds):
        to_surfie += was == "1" and now == "2"
        to_suit += was != "3" and now == "3" and at > first_office
    previous = kinds
assert to_surfie > 0, "no islander became a surfie"
assert to_suit > 0, "no walker became a suit after the offices rose"
print(f"ok: 21600 ticks; {to_surfie} islanders became surfies, {to_suit} walkers became suits")
PY
[ $? -eq 0 ] || fail "the trace is not as expected; standard error: '$(cat "$WORK/stderr")'"

# Memory: what start-up took, and what the rest of the show added (a few hundred
# actors of a few dozen bytes each; nothing else may grow).
read -r _ first_rss _ < <(awk '$1 >= 15' "$WORK/memory" | head -n 1)
read -r _ last_rss peak < <(tail -n 1 "$WORK/memory")
[ -n "$first_rss" ] && [ -n "$peak" ] || fail "no memory figures were taken"
growth=$(( peak - first_rss ))
echo "ok: memory: $first_rss kB resident 15 s in, peak $peak kB, so $growth kB added after start-up"
if [ "$MODE" = --hostile ]; then
  # Without a device the music warns once; a reader in bursts loses nothing.
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] && grep -q '^island: no music: ' "$WORK/stderr" ||
    fail "standard error is '$(cat "$WORK/stderr")'"
else
  [ ! -s "$WORK/stderr" ] || fail "standard error is '$(cat "$WORK/stderr")'"
  [ "$growth" -lt 4096 ] || fail "memory grew by $growth kB after start-up"
fi
echo "ok: the show ended by itself with status 0 after $elapsed s"
