#!/usr/bin/env bash
# The main window under Xvfb with no window manager: the first window's size, a resized
# window that keeps the picture's 4:3 shape between black bars (measured on screenshots),
# whole-number scaling, F12 screenshots, and Alt+Enter filling the whole screen and back.
# Usage: window.sh <path of vork> <build dir>
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d "$build/e2e-window.XXXXXX")
trap '[ -n "${VORK_E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT

source "$(dirname "$(realpath "$0")")/reading_issue.bash"
make_reading_issue "$work" "$build"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
vork=$1
work=$2
issue=$work/issue
unset SDL_VIDEODRIVER
export HOME=$work/home
mkdir -p "$HOME"
note() { echo "$*" >>"$work/x.fail"; }
shot() { import -window "$win" "$work/$1.png" 2>/dev/null || note "$1: no screenshot"; }
root() { import -window root "$work/$1.png" 2>/dev/null || note "$1: no screenshot of the screen"; }
# The box of what is not black: WIDTHxHEIGHT+X+Y (a black frame first, so that only black is cut).
picture() {
  convert "$work/$1.png" -bordercolor black -border 1 -fuzz 4% -trim -format '%w %h %X %Y' info: |
    awk '{ printf "%dx%d+%d+%d", $1, $2, $3 - 1, $4 - 1 }'
}
key() { xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key --clearmodifiers "$1"; sleep "${2:-1}"; }
size() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'; }
near() {  # got want what: sizes and offsets within 2 pixels
  awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, /[x+]/); split(b, y, /[x+]/);
    for (i = 1; i <= n; i++) if (x[i] - y[i] > 2 || y[i] - x[i] > 2) exit 1 }' || note "$3: $1, expected $2"
}
start() {
  "$vork" --issue "$issue" --windowed --no-sound "$@" 2>>"$work/vork.err" &
  pid=$!
  win=""
  for _ in $(seq 1 300); do  # a loaded machine may take seconds
    win=$(xdotool search --name '^Vork$' 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$win" ]; then
    note "no main window ($*)"
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    return 1
  fi
  sleep 3  # title, fades, menu
}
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
INNER
timeout 180 "$(dirname "$(realpath "$0")")/with-xvfb" 1920x1080x24 bash "$work/inside-x.sh" "$vork" "$work" || fail "the run under Xvfb failed"
[ ! -e "$work/x.fail" ] || fail "$(cat "$work/x.fail")"
echo "e2e window: ok"
