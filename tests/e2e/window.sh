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
  awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, /[x+]/); split(b, y, /[x+]/);
    for (i = 1; i <= n; i++) if (x[i] - y[i] > 2 || y[i] - x[i] > 2) exit 1 }' || note "$3: $1, expected $2"
}
start() {
  "$vork" --issue "$issue" --windowed --no-sound "$@" 2>>"$work/vork.err" &
  pid=$!
  wait_window '^Vork$' 300 "main window ($*)" || return 1  # a loaded machine may take seconds
  sleep 3  # title, fades, menu
}
# OpenGL (on this display Mesa's software rasterizer, the larger part of the memory) loaded?
uses_gl() { grep -qE 'libGL\.so|libGLX|libEGL|_dri\.so' "/proc/$pid/maps"; }
finish() {
  key Escape 2
  key space 0
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then note "vork did not end ($1)"; kill "$pid"; fi
  wait "$pid" || note "vork ended with $? ($1)"
}

# A 1920 x 1080 desktop: the first window is 2 x 640 x 480.
start || exit 0
near "$(size)" 1280x960 "first window"
shot first
near "$(picture first)" 1280x960+0+0 "picture of the first window"
uses_gl && note "OpenGL loaded without being asked for"

# A wide window: bars left and right, the picture stays 4:3.
xdotool windowsize "$win" 1000 500
sleep 1.5
shot wide
near "$(size)" 1000x500 "resized window"
near "$(picture wide)" 667x500+167+0 "picture in a wide window"

# F12: the frame itself, 640 x 480, into the pictures folder.
key F12 1
shot message
[ "$(compare -metric AE "$work/wide.png" "$work/message.png" null: 2>&1)" != 0 ] ||
  note "F12 showed no message over the menu"
shots=("$HOME"/Pictures/Vork/vork-*.png)
[ -f "${shots[0]}" ] || note "F12 wrote no screenshot"
[ "$(identify -format '%wx%h' "${shots[0]}" 2>/dev/null)" = 640x480 ] || note "screenshot is not 640 x 480"

# Alt+Enter: the whole picture fills the screen's height, centred, without a window manager.
key alt+Return 2
root full
near "$(picture full)" 1440x1080+240+0 "picture in full screen"
key alt+Return 2
near "$(size)" 1000x500 "window after full screen (the size it had)"
finish "smooth"

# Whole-number scaling: a 1500 x 1000 window shows the picture at 2x, centred.
start --scale 1 --scaling integer || exit 0
near "$(size)" 640x480 "--scale 1"
xdotool windowmove "$win" 0 0
xdotool windowsize "$win" 1500 1000
sleep 1.5
shot integer
near "$(picture integer)" 1280x960+110+20 "picture at 2x"
finish "integer"

# The reader's own choice of SDL renderer still wins.
SDL_RENDER_DRIVER=opengl start --scale 1 || exit 0
shot opengl
near "$(picture opengl)" 640x480+0+0 "picture through OpenGL"
uses_gl || note "SDL_RENDER_DRIVER=opengl did not load OpenGL"
finish "opengl"
INNER
run_in_x 180 1920x1080x24 "$work/inside-x.sh"
x_result
echo "e2e window: ok"
