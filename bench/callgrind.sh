#!/usr/bin/env bash
# callgrind.sh -- a frame beside its floor, and a world update, in instructions: the same
# whatever else the machine is doing. Runs build/bench/instructions under callgrind.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tool="$top/build/bench/instructions"
[ -x "$tool" ] || { echo "build first: ./scripts/build" >&2; exit 1; }
out=$(mktemp /tmp/island-callgrind-XXXXXX)
trap 'rm -f "$out"' EXIT

info=$(valgrind --tool=callgrind --callgrind-out-file="$out" "$tool" 2>&1 | grep '^repeats')
repeats=$(echo "$info" | sed 's/^repeats \([0-9]*\),.*/\1/')
calls=$(echo "$info" | sed 's/.*calls \([0-9]*\) and \([0-9]*\)/\1 \2/')
# The replay's own walk through its list (its self cost), taken out of the strict floor.
walk=$(callgrind_annotate "$out" 2>/dev/null | awk '!found && /record\.cpp:replay\(/ { gsub(",", "", $1); print $1; found = 1 }')
callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
  awk -v repeats="$repeats" -v info="$info" -v calls="$calls" -v walk="$walk" '
    /instructions\.cpp:(frames_|floor_|updates_)[a-z_]* / {
      count = $1; gsub(",", "", count)
      name = $0; sub(/.*instructions\.cpp:/, "", name); sub(/ .*/, "", name)
      if (!(name in ir)) ir[name] = count / repeats
    }
    function row(what, ours, floor, n) {
      strict = floor - n * per_call
      printf "%-34s %12.0f %12.0f %8.4f %12.0f %8.4f\n", what, ours, floor, ours / floor, strict, ours / strict
    }
    END {
      split(calls, n, " ")
      per_call = walk / (repeats * (n[1] + n[2]))
      print info
      printf "replay walk: %.1f instructions a call\n", per_call
      printf "%-34s %12s %12s %8s %12s %8s\n", "instructions per", "ours", "floor", "ratio", "strict floor", "ratio"
      row("frame, initial cast", ir["frames_initial_cast"], ir["floor_initial_cast"], n[1])
      row("frame, crowd of the credits", ir["frames_crowd"], ir["floor_crowd"], n[2])
      printf "%-34s %12.0f\n", "world update, crowd of the credits", ir["updates_crowd"]
    }'
