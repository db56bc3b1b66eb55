#!/usr/bin/env bash
# installed_test.sh -- the package installed and run as a user would: unpacked into a private
# root whose /usr is laid over the machine's in a mount namespace of its own (so its paths
# hold and the machine is left alone), the program started from an empty folder under Xvfb;
# it must read the installed data, tick, and end on Esc with status 0. The installed manual
# page must render without a warning.
# Usage: installed_test.sh DEB_DIR
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../e2e/lib.sh"
deb=$(ls "$1"/island_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package in $1"
dpkg-deb -x "$deb" "$WORK/root" || fail "cannot unpack $deb"

warnings=$(MANWIDTH=80 man --warnings -l "$WORK/root/usr/share/man/man6/island.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"

# Outside root, a user namespace lends the rights to mount.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(--user --map-root-user)
mkdir "$WORK/empty"
start_xvfb
export SDL_AUDIODRIVER=dummy
unshare "${as_root[@]}" --mount -- sh -c '
  mount -t overlay island-package -o "lowerdir=$1/usr:/usr" /usr || exit
  cd "$2" && exec stdbuf -oL /usr/games/island' sh "$WORK/root" "$WORK/empty" \
  >"$WORK/stdout" 2>"$WORK/stderr" &
ISLAND_PID=$!
for _ in $(seq 1200); do
  now=$(tick_now)
  [ -n "$now" ] && [ "$now" -ge 120 ] && break
  if ! kill -0 "$ISLAND_PID" 2>/dev/null; then
    wait "$ISLAND_PID"
    fail "the installed program ended with status $? before tick 120: $(cat "$WORK/stderr")"
  fi
  sleep 0.05
done
[ "${now:-0}" -ge 120 ] || fail "the installed program did not reach tick 120"
# The installed data, not whatever the working directory might hold.
where=$(readlink "/proc/$ISLAND_PID/cwd")
[ "$where" = /usr/share/games/island ] || fail "the program works in '$where', not the installed data folder"
head -c 7272 "$WORK/stdout" | tr -d '\n' | cmp -s - "$WORK/root/usr/share/games/island/height.dat" ||
  fail "the trace does not start with the installed height file"
hold_key Escape 0.3
wait_island 20
[ "$STATUS" -eq 0 ] || fail "Esc ended the installed program with status $STATUS: $(cat "$WORK/stderr")"
[ -z "$(ls -A "$WORK/empty")" ] || fail "the program left files in its starting folder: $(ls -A "$WORK/empty")"
echo "ok: the installed program read /usr/share/games/island from an empty folder, reached tick $(tick_now), ended on Esc with 0"
