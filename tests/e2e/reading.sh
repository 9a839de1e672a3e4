#!/usr/bin/env bash
# Reads a small test issue with the real vork under Xvfb: the menu shows, an article
# opens, a page turns, the article is saved, the reader goes back and leaves.
# Usage: reading.sh <path of vork> <build dir>
set -euo pipefail

source "$(dirname "$(realpath "$0")")/e2e_open.bash" reading "$@"
source "$E2E_DIR/reading_issue.bash"
make_reading_issue "$work" "$build"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
issue=$work/issue
unset SDL_VIDEODRIVER
# The reader's own folders (saved articles) live in a scratch home with no user-dirs file.
export HOME=$work/home
mkdir -p "$HOME"
# Raw grey levels here, not PNG.
SHOT_EXT=rgb
shot() { import -window "$win" -depth 8 "$work/$1.rgb" 2>/dev/null; }
# The grey level at x, y of a screenshot of the window (the client area is 640 x 480).
pixel() { od -An -tu1 -j $((($3 * 640 + $2) * 3)) -N 1 "$work/$1.rgb" | tr -d ' '; }
# The background is level 64; inside the menu box its red is blended with the box
# colour's 0x14: (64 + 20) / 2 = 42.
between() { [ -n "$1" ] && [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }
menu_shown() { between "$(pixel "$1" 30 240)" 62 66 && between "$(pixel "$1" 320 212)" 40 44 && settled "$1"; }
# The page area is darkened below the background level.
page_shown() { [ "$(pixel "$1" 30 300)" -lt 62 ] && settled "$1"; }
# The outro's black bar at the top.
outro_shown() { [ "$(pixel "$1" 320 20)" -lt 8 ]; }

"$vork" --issue "$issue" --windowed --no-sound 2>"$work/vork.err" &
pid=$!
wait_window '^Vork$' 100 "main window" || exit 0

# Title (1 s) and its fades, then the menu.
await_shot menu 100 menu_shown menu ||
  note "no menu (background level $(pixel menu 30 240), inside the box $(pixel menu 320 212))"
outside=$(pixel menu 30 240)

key Return
await_shot page1 100 page_shown page1 || note "viewer page not darkened"
key Right
await_shot page2 100 eval 'differs page1 page2 && settled page2' || note "the page did not change"
key s
await 30 test -f "$HOME/Documents/Vork/issue/Reading_test.htm" ||
  note "article not saved into ~/Documents/Vork/issue"
key Escape
await_shot back 100 eval '[ "$(pixel back 30 240)" = "$outside" ] && settled back' || note "not back in the menu"
key Escape
# The outro: a key starts its closing fade.
await_shot outro 100 outro_shown outro || note "no outro"
key space
await_exit 150 "after the outro"
INNER
run_in_x 120 1024x768x24 "$work/inside-x.sh"
x_result exit
page=$(cat "$work/home/Documents/Vork/issue/Reading_test.htm")
case $page in
  *"<title>Reading test</title>"*"First"*"Second"*"<b>"*) ;;
  *) fail "saved page: $page" ;;
esac
echo "e2e reading: ok"
