#!/usr/bin/env bash
# The main window under Xvfb with no window manager: the first window's size, a resized
# window that keeps the picture's 4:3 shape between black bars (measured on screenshots),
# whole-number scaling, F12 screenshots, and Alt+Enter filling the whole screen and back;
# all without OpenGL unless the reader asks SDL for it.
# Usage: window.sh <path of vork> <build dir>
set -euo pipefail

source "$(dirname "$(realpath "$0")")/e2e_open.bash" window "$@"
source "$E2E_DIR/reading_issue.bash"
make_reading_issue "$work" "$build"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
issue=$work/issue
unset SDL_VIDEODRIVER
export HOME=$work/home
mkdir -p "$HOME"
root() { import -window root "$work/$1.png" 2>/dev/null || note "$1: no screenshot of the screen"; }
# The box of what is not black: WIDTHxHEIGHT+X+Y (a black frame first, so that only black is cut).
picture() {
  convert "$work/$1.png" -bordercolor black -border 1 -fuzz 4% -trim -format '%w %h %X %Y' info: |
    awk '{ printf "%dx%d+%d+%d", $1, $2, $3 - 1, $4 - 1 }'
}
size() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'; }
near() {  # got want what: sizes and offsets within 2 pixels
  within "$1" "$2" || note "$3: $1, expected $2"
}
within() {  # got want
  awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, /[x+]/); m = split(b, y, /[x+]/); if (n != m) exit 1;
    for (i = 1; i <= n; i++) if (x[i] - y[i] > 2 || y[i] - x[i] > 2) exit 1 }'
}
# The grey level (0-255) of a shot at x, y.
level() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)]" info:; }
# The menu, still: grey 64 left of its box (the title is 192), at the middle of the picture's
# height.
menu_shown() {
  local box x y
  box=$(picture "$1")
  x=$(awk -v g="$box" 'BEGIN { split(g, v, /[x+]/); print int(v[3] + v[1] / 20) }')
  y=$(awk -v g="$box" 'BEGIN { split(g, v, /[x+]/); print int(v[4] + v[2] / 2) }')
  [ "$(level "$1" "$x" "$y")" -le 70 ] && settled "$1"
}
start() {
  "$vork" --issue "$issue" --windowed --no-sound "$@" 2>>"$work/vork.err" &
  pid=$!
  wait_window '^Vork$' 300 "main window ($*)" || return 1  # a loaded machine may take seconds
  # Title, fades, menu.
  await_shot menu 150 menu_shown menu || note "no menu after the title ($*)"
  menu_box=$(picture menu)
}
# The outro's black bar at the top of the picture (menu_box, the picture in the menu).
outro_shown() {
  local x y
  x=$(awk -v g="$menu_box" 'BEGIN { split(g, v, /[x+]/); print int(v[3] + v[1] / 2) }')
  y=$(awk -v g="$menu_box" 'BEGIN { split(g, v, /[x+]/); print int(v[4] + v[2] * 20 / 480) }')
  [ "$(level "$1" "$x" "$y")" -lt 8 ]
}
# OpenGL (on this display Mesa's software rasterizer, the larger part of the memory) loaded?
uses_gl() { grep -qE 'libGL\.so|libGLX|libEGL|_dri\.so' "/proc/$pid/maps"; }
finish() {
  key Escape
  await_shot outro 100 outro_shown outro || note "no outro ($1)"
  key space
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then note "vork did not end ($1)"; kill "$pid"; fi
  wait "$pid" || note "vork ended with $? ($1)"
}

# A 1920 x 1080 desktop: the first window is 2 x 640 x 480.
start || exit 0
near "$(size)" 1280x960 "first window"
near "$menu_box" 1280x960+0+0 "picture of the first window"
uses_gl && note "OpenGL loaded without being asked for"

# A wide window: bars left and right, the picture stays 4:3.
xdotool windowsize "$win" 1000 500
await_shot wide 50 eval 'within "$(size)" 1000x500 && within "$(picture wide)" 667x500+167+0 && settled wide'
near "$(size)" 1000x500 "resized window"
near "$(picture wide)" 667x500+167+0 "picture in a wide window"
menu_box=$(picture wide)

# F12: the frame itself, 640 x 480, into the pictures folder.
key F12
await_shot message 50 differs wide message || note "F12 showed no message over the menu"
await 50 eval '[ -n "$(ls "$HOME"/Pictures/Vork/vork-*.png 2>/dev/null)" ]' || note "F12 wrote no screenshot"
shots=("$HOME"/Pictures/Vork/vork-*.png)
[ "$(identify -format '%wx%h' "${shots[0]}" 2>/dev/null)" = 640x480 ] || note "screenshot is not 640 x 480"

# Alt+Enter: the whole picture fills the screen's height, centred, without a window manager.
key alt+Return
await 50 eval 'root full && within "$(picture full)" 1440x1080+240+0'
near "$(picture full)" 1440x1080+240+0 "picture in full screen"
key alt+Return
await 50 eval 'within "$(size)" 1000x500'
near "$(size)" 1000x500 "window after full screen (the size it had)"
finish "smooth"

# Whole-number scaling: a 1500 x 1000 window shows the picture at 2x, centred.
start --scale 1 --scaling integer || exit 0
near "$(size)" 640x480 "--scale 1"
xdotool windowmove "$win" 0 0
xdotool windowsize "$win" 1500 1000
await_shot integer 50 eval 'within "$(picture integer)" 1280x960+110+20 && settled integer'
near "$(picture integer)" 1280x960+110+20 "picture at 2x"
menu_box=$(picture integer)
finish "integer"

# The reader's own choice of SDL renderer still wins.
SDL_RENDER_DRIVER=opengl start --scale 1 || exit 0
near "$menu_box" 640x480+0+0 "picture through OpenGL"
uses_gl || note "SDL_RENDER_DRIVER=opengl did not load OpenGL"
finish "opengl"
INNER
run_in_x 180 1920x1080x24 "$work/inside-x.sh"
x_result
echo "e2e window: ok"
