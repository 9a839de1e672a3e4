#!/usr/bin/env bash
# The main window under a window manager (openbox) on Xvfb: Alt+Enter from a window and
# back gives the window its place and size again, and from a maximized window a maximized
# window again.
# Usage: window_manager.sh <path of vork> <build dir>
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$build/e2e-wm.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
vork=$1
issue=$2
work=$3
openbox >/dev/null 2>&1 &
wm=$!
# The window manager is up once it owns the screen's window-manager selection.
for _ in $(seq 1 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
unset SDL_VIDEODRIVER
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/vork"
printf 'Show setup=0\nbpp=32\nwindowed=1\nsound=0\n' >"$XDG_CONFIG_HOME/vork/settings"
(cd "$issue" && exec "$vork" --no-sound 2>/dev/null) &
pid=$!
w=""
for _ in $(seq 1 200); do
  w=$(xdotool search --onlyvisible --name '^Vork$' 2>/dev/null | head -1 || true)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || { echo "no window"; kill $pid $wm; exit 0; }
geometry() {
  xwininfo -id "$w" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {wd=$2} /Height:/ {h=$2} END {print x "," y " " wd "x" h}'
}
# Waits until the geometry is not $1, then until it holds still (the window manager has
# done moving it).
changed_from() {
  for _ in $(seq 1 50); do [ "$(geometry)" != "$1" ] && break; sleep 0.1; done
  local last=""
  for _ in $(seq 1 50); do
    local now
    now=$(geometry)
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.2
  done
  return 1
}
alt_enter() { xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key --clearmodifiers alt+Return; }
before=$(geometry)
alt_enter; changed_from "$before"; full=$(geometry)
alt_enter; changed_from "$full"
echo "window $before|$full|$(geometry)"
wmctrl -i -r "$w" -b add,maximized_vert,maximized_horz; changed_from "$before"
maximized=$(geometry)
alt_enter; changed_from "$maximized"; full=$(geometry)
alt_enter; changed_from "$full"
echo "maximized $maximized|$full|$(geometry)|$(xprop -id "$w" _NET_WM_STATE)"
kill "$pid" "$wm" 2>/dev/null
wait "$pid" 2>/dev/null
INNER
chmod +x "$work/inside-x.sh"

out=$(bash "$here/with-xvfb" 1920x1080x24 "$work/inside-x.sh" "$vork" "$build/demo-issue" "$work")
echo "$out"
plain=$(echo "$out" | sed -n 's/^window //p')
big=$(echo "$out" | sed -n 's/^maximized //p')
[ -n "$plain" ] && [ -n "$big" ] || fail "no window: $out"
IFS='|' read -r before full after <<<"$plain"
[ "$full" = "0,0 1920x1080" ] || fail "full screen is $full"
[ "$after" = "$before" ] || fail "back from full screen the window is $after, not $before as it was"
IFS='|' read -r before full after state <<<"$big"
[ "$after" = "$before" ] || fail "back from full screen the maximized window is $after, not $before"
echo "$state" | grep -q _NET_WM_STATE_MAXIMIZED_HORZ || fail "back from full screen the window is not maximized: $state"
echo "window_manager: ok"
