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
callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
  awk -v repeats="$repeats" -v info="$info" '
    /instructions\.cpp:(frames_|floor_|updates_)[a-z_]* / {
      count = $1; gsub(",", "", count)
      name = $0; sub(/.*instructions\.cpp:/, "", name); sub(/ .*/, "", name)
      if (!(name in ir)) ir[name] = count / repeats
    }
    END {
      print info
      printf "%-34s %12s %12s %8s\n", "instructions per", "ours", "floor", "ratio"
      printf "%-34s %12.0f %12.0f %8.4f\n", "frame, initial cast", ir["frames_initial_cast"],
             ir["floor_initial_cast"], ir["frames_initial_cast"] / ir["floor_initial_cast"]
      printf "%-34s %12.0f %12.0f %8.4f\n", "frame, crowd of the credits", ir["frames_crowd"],
             ir["floor_crowd"], ir["frames_crowd"] / ir["floor_crowd"]
      printf "%-34s %12.0f\n", "world update, crowd of the credits", ir["updates_crowd"]
    }'
