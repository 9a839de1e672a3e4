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
shot() { import -window "$win" -depth 8 "$work/$1.rgb" 2>/dev/null; }
# The grey level at x, y of a screenshot of the window (the client area is 640 x 480).
pixel() { od -An -tu1 -j $((($3 * 640 + $2) * 3)) -N 1 "$work/$1.rgb" | tr -d ' '; }

"$vork" --issue "$issue" --windowed --no-sound 2>"$work/vork.err" &
pid=$!
wait_window '^Vork$' 100 "main window" || exit 0

# Title (1 s) and its fades, then the menu.
sleep 3
shot menu
# The background is level 64; inside the menu box its red is blended with the box
# colour's 0x14: (64 + 20) / 2 = 42.
inside=$(pixel menu 320 212); outside=$(pixel menu 30 240)
[ "$outside" -ge 62 ] && [ "$outside" -le 66 ] || note "menu background level $outside"
[ "$inside" -ge 40 ] && [ "$inside" -le 44 ] || note "no menu box (inside $inside, outside $outside)"

key Return 2
shot page1
key Right 2
shot page2
cmp -s "$work/page1.rgb" "$work/page2.rgb" && note "the page did not change"
# The page area is darkened below the background level.
[ "$(pixel page1 30 300)" -lt "$outside" ] || note "viewer page not darkened"
key s 1
[ -f "$HOME/Documents/Vork/issue/Reading_test.htm" ] || note "article not saved into ~/Documents/Vork/issue"
key Escape 2
shot back
[ "$(pixel back 30 240)" = "$outside" ] || note "not back in the menu"
key Escape 2
# The outro: a key starts its closing fade.
key space 0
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
