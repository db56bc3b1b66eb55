#!/usr/bin/env bash
# scale_test.sh -- the picture on today's screens: full screen by default at the largest
# whole scale, centred on black; --window at the largest scale that leaves room for a
# panel. Each enlarged picture, shrunk back, is the frame the headless renderer draws.
# The pointer is hidden over the picture; a window is named and classed "island",
# carries our icon, shows the pointer outside the picture and grabs neither pointer
# nor keyboard.
# Usage: scale_test.sh ISLAND RENDER_VIEW DATA_DIR DESKTOP_PROBE
HERE=$(cd "$(dirname "$0")" && pwd)
ISLAND=$1 RENDER_VIEW=$2 DATA=$3 PROBE=$4
source "$HERE/lib.sh"
export SDL_AUDIODRIVER=dummy

# The show in one mode: the window's size and place, the picture's place in it, black
# around it, and the picture itself, shrunk back, against the views drawn headless.
check_mode() {  # NAME WINDOW_SIZE SCALE PICTURE_X PICTURE_Y [OPTION...]
  local name=$1 size=$2 scale=$3 px=$4 py=$5
  shift 5
  ISLAND_OPTIONS=("$@")
  start_island "$ISLAND" "$DATA"
  wait_window_of "$size"
  local wx=$WIN_X wy=$WIN_Y
  wait_tick 20
  scaled_screenshot "$WORK/$name.png" $((wx + px)) $((wy + py)) "$scale"
  # Around the picture, the screen is black.
  local rest
  rest=$(convert "$WORK/screen.png" -fill black \
    -draw "rectangle $((wx + px)),$((wy + py)) $((wx + px + 320 * scale - 1)),$((wy + py + 240 * scale - 1))" \
    -format '%[max]' info:)
  [ "$rest" = 0 ] || fail "$name: the screen around the picture is not black"
  # Without a window manager the keys go to the window under the pointer.
  xdotool mousemove $((wx + px + 10)) $((wy + py + 10))
  sleep 0.2
  [ "$("$PROBE" cursor)" = "cursor 0" ] || fail "$name: the pointer shows over the picture"
  if [ "${1:-}" = --window ]; then
    window=$(xdotool search --classname '^island$' | head -n 1)
    xprop -id "$window" WM_CLASS WM_NAME >"$WORK/xprop"
    grep -qx 'WM_CLASS(STRING) = "island", "island"' "$WORK/xprop" && grep -qx 'WM_NAME(STRING) = "island"' "$WORK/xprop" ||
      fail "$name: the window is $(tr '\n' ' ' <"$WORK/xprop")"
    # The icon is ours: every opaque pixel of assets/icons/island.xpm, as it was drawn.
    icon=$("$PROBE" icon "$window" "$WORK/icon.ppm")
    [ "${icon% colours *}" = "icon 48x48" ] || fail "$name: the window's icon is '$icon'"
    python3 - "$HERE/../../assets/icons/island.xpm" "$WORK/icon.ppm" <<'PY' || fail "$name: the icon is not ours"
import subprocess, sys
def pixels(path, channels):
    return subprocess.run(["convert", path, "-depth", "8", channels + ":-"], capture_output=True, check=True).stdout
ours, shown = pixels(sys.argv[1], "rgba"), pixels(sys.argv[2], "rgb")
opaque = [i for i in range(48 * 48) if ours[4 * i + 3] != 0]
wrong = sum(ours[4 * i:4 * i + 3] != shown[3 * i:3 * i + 3] for i in opaque)
assert opaque and wrong == 0, f"{wrong} of {len(opaque)} opaque pixels differ"
PY
    [ "$("$PROBE" grabs)" = "keyboard free pointer free" ] || fail "$name: the window holds a grab: $("$PROBE" grabs)"
    xdotool mousemove $((wx + 320 * scale + 20)) $((wy + 240 * scale + 20))
    sleep 0.2
    [ "$("$PROBE" cursor)" != "cursor 0" ] || fail "$name: the pointer is hidden outside the window"
    xdotool mousemove $((wx + px + 10)) $((wy + py + 10))
  fi
  hold_key Escape 0.3
  wait_island 10
  [ "$STATUS" -eq 0 ] || fail "$name: Esc ended the program with status $STATUS"
  [ ! -s "$WORK/stderr" ] || fail "$name: standard error is '$(cat "$WORK/stderr")'"
  # The camera starts at the top-left corner and cuts every 4 s; on a busy machine
  # the grab can come after the first cuts.
  read -r col row share < <(best_view "$WORK/$name.png" 0,0 17,20 29,48 55,12 44,41)
  # Water that bobs and walkers that walk keep a fifth or so of any view from matching.
  python3 -c "import sys; sys.exit(not $share > 0.6)" ||
    fail "$name: the picture is none of the camera's first views (best $col,$row, $share)"
  echo "ok: $name: a $size window at ($wx, $wy), the picture at ${scale}x at ($px, $py) in it, is view $col,$row ($share)"
}

start_xvfb 1920x1080
check_mode "1920x1080 default" 1920x1080 4 320 60
check_mode "1920x1080 --window" 960x720 3 0 0 --window
stop_process "$XVFB_PID"
rm -f "$WORK/display"
start_xvfb 1024x768
check_mode "1024x768 --window" 640x480 2 0 0 --window
check_mode "1024x768 --fullscreen --scale 2" 1024x768 2 192 144 --fullscreen --scale 2
