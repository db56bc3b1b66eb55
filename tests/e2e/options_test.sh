#!/usr/bin/env bash
# options_test.sh -- the command line: --help and --version answer and exit 0, every
# wrong command line gets one line on standard error and status 2; none of them
# starts the show. Run without a display: a show that tried to start would say
# "Video Error" and exit 1. The README names every option that --help names.
# Usage: options_test.sh ISLAND DATA_DIR README
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2 README=$3
source "$HERE/lib.sh"

run() {  # ARG...: sets STATUS; output in $WORK/stdout and $WORK/stderr
  (cd "$DATA" && env -u DISPLAY SDL_AUDIODRIVER=dummy "$ISLAND" "$@" >"$WORK/stdout" 2>"$WORK/stderr")
  STATUS=$?
}

run --help
[ "$STATUS" -eq 0 ] || fail "--help: status $STATUS"
[ ! -s "$WORK/stderr" ] || fail "--help: standard error is '$(cat "$WORK/stderr")'"
head -n 1 "$WORK/stdout" | grep -q '^Usage: island ' || fail "--help: '$(head -n 1 "$WORK/stdout")'"
for word in --window --fullscreen '--scale N' '--fps N' --help --version Esc 'Exit status'; do
  grep -q -- "$word" "$WORK/stdout" || fail "--help does not mention '$word'"
done
grep -o -- '--[a-z]*' "$WORK/stdout" | sort -u >"$WORK/options"
while read -r option; do
  grep -q -- "$option" "$README" || fail "README.md does not mention $option"
done <"$WORK/options"
echo "ok: --help: $(wc -l <"$WORK/stdout") lines; the README names $(wc -l <"$WORK/options" | tr -d ' ') options too"

run --version
[ "$STATUS" -eq 0 ] && [ ! -s "$WORK/stderr" ] || fail "--version: status $STATUS, '$(cat "$WORK/stderr")'"
grep -Eqx 'island [0-9]+\.[0-9]+\.[0-9]+' "$WORK/stdout" && [ "$(wc -l <"$WORK/stdout")" -eq 1 ] ||
  fail "--version: '$(cat "$WORK/stdout")'"
echo "ok: --version: $(cat "$WORK/stdout")"

# Each wrong command line, and the text its one line must hold.
cases=(
  "--bogus|unknown option '--bogus'"
  "--scale 0|--scale takes a whole number from 1 to 8, not '0'"
  "--scale 9|--scale takes a whole number from 1 to 8, not '9'"
  "--fps 0|--fps takes a whole number from 1 to 1000, not '0'"
  "--fps|missing value for '--fps'"
  "data|stray argument 'data'"
  "--window --fullscreen|--window and --fullscreen cannot go together"
)
for case in "${cases[@]}"; do
  args=${case%%|*} want=${case#*|}
  # shellcheck disable=SC2086 # the arguments are words
  run $args
  [ "$STATUS" -eq 2 ] || fail "'$args': status $STATUS, not 2"
  [ ! -s "$WORK/stdout" ] || fail "'$args': standard output is '$(cat "$WORK/stdout")'"
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "'$args': standard error is '$(cat "$WORK/stderr")'"
  grep -qF -- "island: $want" "$WORK/stderr" && grep -q 'see island --help$' "$WORK/stderr" ||
    fail "'$args': standard error is '$(cat "$WORK/stderr")'"
  echo "ok: '$args': status 2, $(cat "$WORK/stderr")"
done
