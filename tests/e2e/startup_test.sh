#!/usr/bin/env bash
# startup_test.sh -- the real program under Xvfb: the height echo, the tick trace, the
# picture from the top-left corner with the cast on it, the first camera cut, an arrow
# key, a sync marker, and the end on Esc.
# Usage: startup_test.sh ISLAND RENDER_VIEW DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 RENDER_VIEW=$2 DATA=$3
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
start_island "$ISLAND" "$DATA"
wait_window
wait_tick 40
screenshot "$WORK/start.png"          # camera (0, 0) until tick 180
before_tick 180 "the first screenshot"
wait_tick 200
screenshot "$WORK/first-cut.png"      # camera (17, 20) from tick 180 to 419
hold_key space 0.1
hold_key Right 0.4
sleep 0.1
screenshot "$WORK/moved.png"
before_tick 420 "the screenshot after the arrow key"
hold_key Escape 0.3
wait_island 10
[ "$STATUS" -eq 0 ] || fail "Esc ended the program with status $STATUS"

# The trace: the height file echoed as 72 lines of 100, then every tick in order.
python3 - "$WORK/stdout" "$DATA/height.dat" <<'PY' || fail "the trace is not as expected"
import re, sys
trace = open(sys.argv[1], encoding="latin-1").read()
heights = open(sys.argv[2], encoding="latin-1").read()
echo = "".join(heights[r * 100:(r + 1) * 100] + "\n" for r in range(72))
assert trace.startswith(echo), "height echo"
ticks = [int(t) for t in re.findall(r"\[EVENTTIMER (\d+)\]", trace)]
assert ticks == list(range(1, len(ticks) + 1)), "ticks out of order"
assert len(ticks) > 200, f"{len(ticks)} ticks before Esc"
marks = [int(t) for t in re.findall(r"\[KEYMOMENT (\d+)\]", trace)]
assert marks and all(180 < m < 420 for m in marks), f"markers {marks[:3]}"
records = [r.split("[")[0] for r in trace.split("SPRITE ME: ")[1:]]
walkers = [re.findall(r"\((\d+), (\d+)\)", r) for r in records]
assert len(walkers) > 50 and walkers[0] != walkers[-1], "the walkers did not move"
PY

read -r col row share < <(best_view "$WORK/start.png" 0,0 17,20 44,41)
[ "$col,$row" = "0,0" ] || fail "the first picture shows view $col,$row ($share), not the top-left corner"
# The walkers have moved by now, but the tree stands where the cast put it.
(cd "$DATA" && "$RENDER_VIEW" "$WORK/scenery.bmp" 0 0 scenery) || fail "cannot render the scenery"
read -r with_tree without < <(python3 "$HERE/match_view.py" --where-differ "$WORK/start.png" "$WORK/scenery.bmp" "$WORK/view-0-0.bmp")
python3 -c "import sys; sys.exit(not ($with_tree > 0.5 and $with_tree > $without))" ||
  fail "the cast is not on the island (tree $with_tree, bare ground $without)"

read -r col row share < <(best_view "$WORK/first-cut.png" 0,0 17,20 29,48 44,41)
[ "$col,$row" = "17,20" ] || fail "after the first cut the view is $col,$row ($share), not 17,20"

views=()
for k in $(seq 0 16); do views+=("$((17 + k)),20"); done
read -r col row share < <(best_view "$WORK/moved.png" "${views[@]}")
[ "$row" = 20 ] && [ "$col" -ge 18 ] || fail "holding Right left the camera at $col,$row ($share)"
echo "ok: start 0,0; first cut 17,20; Right moved the camera to $col,$row"
