#!/usr/bin/env bash
# The demo issue read under X from the setup dialog to the end of the outro, by the native
# build (tests/e2e/demo.sh) and by the Windows build under Wine (tests/e2e/windows/demo.sh)
# alike; each stage is waited for on screenshots of the window, never for a fixed time.
# Run by run_in_x with <path of vork> <work folder>; the issue is a copy in $work/issue, the
# reference pictures are in $work/refs. From the caller's environment:
#   DEMO_RUN    native, or wine for vork.exe
#   DEMO_SAVED  the folder where S saves the demo's articles
# Leaves the shots menu, article1 and outro1 in $work.
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
issue=$work/issue
refs=$work/refs
unset SDL_VIDEODRIVER
mean() { convert "$work/$1.png" -crop "$2" +repage -format '%[fx:mean]' info:; }
# Regions of a shot against the same regions of the issue's pictures.
menu_strip() { below "$(rmse "$1" 640x80+0+400 "$refs/_help1.jpg" 640x80+0+0)" 0.08; }
menu_background() { below "$(rmse "$1" 200x100+0+20 "$refs/_full.jpg" 200x100+0+20)" 0.08; }
menu_box() { below 0.02 "$(rmse "$1" 120x60+260+170 "$refs/_full.jpg" 120x60+260+170)"; }
menu_shown() { menu_strip "$1" && menu_background "$1" && menu_box "$1" && settled "$1"; }
viewer_strip() { below "$(rmse "$1" 150x80+0+400 "$refs/_help2.jpg" 150x80+0+0)" 0.08; }
viewer_title_bar() { below "$(rmse "$1" 40x18+0+0 "$refs/_topbar.jpg" 40x18+0+0)" 0.08; }
article_page() { below 0.02 "$(rmse "$1" 600x300+20+60 "$refs/_full.jpg" 600x300+20+60)"; }
article_shown() { viewer_strip "$1" && viewer_title_bar "$1" && article_page "$1" && settled "$1"; }
title_shown() { below "$(rmse "$1" 640x480+0+0 "$refs/title.jpg" 640x480+0+0)" 0.08; }
# The dark blue cells (attribute 1x) of a text screen over the page.
text_screen_shown() {
  local blue
  blue=$(convert "$work/$1.png" -crop 480x350+80+50 +repage -fill white +opaque '#00007F' \
    -fill black -opaque '#00007F' -format '%[fx:1-mean]' info:)
  below 0.4 "$blue" && settled "$1"
}
# The outro: the scene between two black bars.
outro_shown() { below "$(mean "$1" 640x50+0+5)" 0.02 && below 0.02 "$(mean "$1" 640x300+0+90)"; }
changed() { differs "$1" "$2" && settled "$2"; }
# Equal outside the clock (the demo's "!clock x 606", "y 427": four digits), which may turn
# between two shots.
same_but_clock() {
  convert "$work/$1.png" -fill black -draw "rectangle 600,420 639,459" "$work/clock-a.png"
  convert "$work/$2.png" -fill black -draw "rectangle 600,420 639,459" "$work/clock-b.png"
  [ "$(compare -metric AE "$work/clock-a.png" "$work/clock-b.png" null: 2>&1)" = 0 ]
}

cd "$issue"
if [ "$DEMO_RUN" = wine ]; then
  unset SDL_AUDIODRIVER
  wine "$vork" 2>"$work/vork.err" &
else
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
  "$vork" --issue "$issue" 2>"$work/vork.err" &
fi
pid=$!

# Setup dialog: shown, answered with Return (Start).
wait_window '^Vork Config$' 900 "setup dialog" || exit 0
shot setup
below "$(mean setup 100x40+0+0)" 0.99 || note "setup dialog is blank"
stage "setup dialog answered"
key Return
xdotool mousemove 0 0
# Wine closes the dialog's window a little later than the native build does.
await 100 eval '[ -z "$(xdotool search --onlyvisible --name "^Vork Config$" 2>/dev/null)" ]' ||
  note "the setup dialog stayed open"

# Splash: the picture in the middle of the screen while loading.
splash_shown "$refs/splash.jpg"
stage "splash"

# Title: fades in over the music; any key ends it.
wait_window '^Vork$' 300 "main window" || exit 0
xdotool mousemove 0 0
await_shot title 150 title_shown title || note "title picture not shown"
stage "title"
key space

# Menu: the background and the strip around a box of topics. The pointer may have
# selected a topic when the window opened under it: Up goes back to the first.
await_shot menu 150 menu_strip menu || note "the menu did not follow the title"
for _ in 1 2 3 4 5; do key Up 0.1; done
await_shot menu 100 menu_shown menu || note "menu not shown (strip, background, box, still)"
stage "menu"

# The first topic's first article, then its second page.
key Return
await_shot article1 100 article_shown article1 || note "article not shown (strip, title bar, page, still)"
stage "article opened"

# The picture link of the welcome page (at 460, 375 - 610, 405): hovering brightens it.
wx=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1/p')
wy=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\2/p')
xdotool mousemove $((wx + 535)) $((wy + 390))
await_shot hovered 50 changed article1 hovered || note "hovering the link changed nothing"
# The title bar: no link and no page zone under the pointer, and the link as it was.
xdotool mousemove $((wx + 320)) $((wy + 10))
await_shot unhovered 50 same_but_clock article1 unhovered || note "the link stayed bright with the pointer away"
stage "link hovered"

key s
if await 50 test -f "$DEMO_SAVED/Welcome.htm"; then
  for pic in $(grep -o 'src="[^"]*"' "$DEMO_SAVED/Welcome.htm" | sed 's/src="\(.*\)"/\1/'); do
    [ -s "$DEMO_SAVED/$pic" ] || note "saved page names $pic, which is not beside it"
  done
  grep -q 'src=' "$DEMO_SAVED/Welcome.htm" || note "saved page has no pictures"
else
  note "article not saved as $DEMO_SAVED/Welcome.htm"
fi
stage "article saved"

key Right
await_shot article2 100 changed article1 article2 || note "the page did not turn"
stage "next page"

# The hidden mode: typing its word sets the floaters moving over the page; again ends it.
for letter in r i p p l e; do key "$letter" 0.1; done
await_shot hidden1 50 differs article2 hidden1 || note "hidden mode: no floaters"
await_shot hidden2 30 differs hidden1 hidden2 || note "hidden mode: the floaters do not move"
for letter in r i p p l e; do key "$letter" 0.1; done
await_shot hidden-off 50 settled hidden-off || note "hidden mode: the floaters go on after it ended"
stage "hidden mode"

# The text-screen article: dark blue cells over the page, and its next screen.
key Escape
await_shot menu-again 100 menu_shown menu-again || note "no way back to the menu from the article"
for _ in 1 2 3 4; do key Down 0.1; done
key Return
await_shot textscreen 100 text_screen_shown textscreen || note "text screen not shown"
key Right
await_shot textscreen2 50 changed textscreen textscreen2 || note "the next text screen did not show"
stage "text screens"

key Escape
await_shot back 100 menu_shown back || note "not back in the menu"
stage "back to the menu"

# The outro: the scene between two black bars, moving; the first key fades it out.
key Escape
await_shot outro1 100 outro_shown outro1 || note "outro not shown (black bars and a scene between)"
await_shot outro2 30 differs outro1 outro2 || note "outro: the picture does not move"
stage "outro"
key Escape
await_exit 150 "after the outro"
