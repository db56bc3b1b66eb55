#!/usr/bin/env bash
# full_run_test.sh -- the whole show under Xvfb: it ends by itself with status 0 after six
# minutes, every tick traced in order, no world update during the credits, and islanders
# turning into surfies and walkers into suits once the offices stand.
# Usage: full_run_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
started=$(date +%s)
start_island "$ISLAND" "$DATA"
wait_island 420
elapsed=$(( $(date +%s) - started ))
[ "$STATUS" -eq 0 ] || fail "the show ended with status $STATUS"
[ "$elapsed" -ge 358 ] && [ "$elapsed" -le 375 ] || fail "the show took $elapsed s, not about 360"

python3 - "$WORK/stdout" <<'PY' || fail "the trace is not as expected"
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
echo "ok: the show ended by itself with status 0 after $elapsed s"
