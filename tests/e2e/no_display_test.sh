#!/usr/bin/env bash
# no_display_test.sh -- without a display the program says "Video Error: " and the
# library's reason on standard output, with no line end, and exits with status 1.
# Usage: no_display_test.sh ISLAND DATA_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 DATA=$2
source "$HERE/lib.sh"

(cd "$DATA" && env -u DISPLAY SDL_AUDIODRIVER=dummy "$ISLAND" >"$WORK/stdout" 2>"$WORK/stderr")
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
out=$(cat "$WORK/stdout"; echo .)
case "$out" in
  "Video Error: "?*.) ;;
  *) fail "standard output is '$(cat "$WORK/stdout")'" ;;
esac
[ "$(tail -c 1 "$WORK/stdout" | od -An -c | tr -d ' ')" != '\n' ] || fail "the message ends a line"
[ "$(grep -c . "$WORK/stdout")" -eq 1 ] || fail "more than the message on standard output"
echo "ok: $(cat "$WORK/stdout")"
