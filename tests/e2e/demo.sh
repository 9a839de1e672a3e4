#!/usr/bin/env bash
# Checks the bundled demo issue with vorktool check (and a damaged copy of it), then
# reads it with the real vork under Xvfb, from the setup dialog to
# the end of the outro, and checks every stage on screenshots of the window: setup dialog,
# splash, title, menu, an opened article, its next page, the hidden mode, a hovered link, a saved article
# with its pictures, the text-screen article, the way back to the menu, the outro and the
# exit code. SDL's disk audio driver records the sound, which must not be silent.
# Usage: demo.sh <path of vork> <build dir>
set -euo pipefail

# VORK_E2E_KEEP=1 keeps the screenshots and the recorded sound for a look afterwards.
source "$(dirname "$(realpath "$0")")/e2e_open.bash" demo "$@"
demo=$build/demo-issue
vorktool=$build/tools/vorktool

[ -f "$demo/data/vork.dat" ] && [ -f "$demo/vork.cfg" ] || fail "demo issue not built (cmake --build $build --target demo-issue)"
[ -x "$vorktool" ] || fail "vorktool not built at $vorktool"

"$vorktool" check "$demo" >"$work/check.out" || fail "vorktool check: $(cat "$work/check.out")"

# A damaged copy, through loose files that override the packed ones: every problem is
# reported, with its line and column, and the exit code says so.
broken=$work/broken
cp -r "$demo" "$broken"
printf '!splash pasue 3\ntopic empty Nothing here\n' >>"$broken/vork.cfg"
printf '<size 18>Broken article<br>\nA word <colour FF0000>red\n' >"$broken/welcome.aua"
convert -size 320x240 xc:navy "$broken/title.jpg"
sox -n -b 24 -r 22050 -c 1 "$broken/page.wav" synth 0.1 sine 440
set +e
"$vorktool" check "$broken" >"$work/broken.out"
rc=$?
set -e
[ "$rc" = 1 ] || fail "vorktool check of a damaged issue ended with $rc"
cfg_lines=$(wc -l <"$broken/vork.cfg")
for want in "vork.cfg:$((cfg_lines - 1)): warning: unknown key 'pasue' in section '!splash'" \
  "welcome.aua:2:8: error: unknown tag 'colour'!" \
  "vork.cfg: error: topic 'empty' has no articles" \
  "title.jpg: error: is 320 x 240, the reader expects 640 x 480" \
  "page.wav: error: is 24-bit with 1 channel(s); samples have to be a PCM wav of 8 or 16 bits, mono or stereo" \
  "welcome.aua: warning: hides the packed 'welcome.aua', whose bytes differ: the reader uses this loose copy (pack it or delete it)" \
  "4 error(s), 5 warning(s)"; do
  grep -qxF "$want" "$work/broken.out" || fail "vorktool check did not say: $want; it said: $(cat "$work/broken.out")"
done

# A first track that cannot start is named (headless, the message goes to stderr only).
nomusic=$work/nomusic
cp -r "$demo" "$nomusic"
sed -i 's/^!music file1 .*/!music file1 gone.mod/; s/^!splash pause .*/!splash pause 0/' "$nomusic/vork.cfg"
mkdir -p "$work/xdg-nomusic/vork"
printf 'Show setup=0\nbpp=32\nwindowed=1\nsound=1\n' >"$work/xdg-nomusic/vork/settings"
set +e
XDG_CONFIG_HOME=$work/xdg-nomusic HOME=$work/xdg-nomusic SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 60 "$vork" --issue "$nomusic" 2>"$work/nomusic.err"
rc=$?
set -e
[ "$rc" = 1 ] || fail "a missing first track ended with $rc"
grep -qxF "Vork error: Couldn't load module 'gone.mod': file not found" "$work/nomusic.err" ||
  fail "a missing first track said: $(cat "$work/nomusic.err")"

# The reader runs in a copy, which must stay as it was: saved articles go elsewhere.
issue=$work/issue
cp -r "$demo" "$issue"
refs=$work/refs
mkdir -p "$refs"
for name in splash.jpg title.jpg _full.jpg _help1.jpg _help2.jpg _topbar.jpg; do
  "$vorktool" extract "$demo/data/vork.dat" "$name" -o "$refs/$name" >/dev/null || fail "extract $name"
done

# Stored settings that ask for the setup dialog; the dialog's own Start keeps the choice.
export XDG_CONFIG_HOME=$work/xdg
mkdir -p "$XDG_CONFIG_HOME/vork"
printf 'Show setup=1\nbpp=32\nwindowed=1\nsound=1\n' >"$XDG_CONFIG_HOME/vork/settings"
# The reader's own folders, named by a user-dirs file as xdg-user-dir reads it.
export HOME=$work/home
mkdir -p "$HOME"
printf 'XDG_DOCUMENTS_DIR="$HOME/Docs"\nXDG_PICTURES_DIR="$HOME/Pics"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
# Reading never changes the issue: every byte is compared afterwards.
(cd "$issue" && find . -type f -print0 | sort -z | xargs -0 sha1sum) >"$work/issue-before.sum"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
issue=$work/issue
refs=$work/refs
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
mean() { convert "$work/$1.png" -crop "$2" +repage -format '%[fx:mean]' info:; }

cd "$issue"
"$vork" --issue "$issue" 2>"$work/vork.err" &
pid=$!

# Setup dialog: shown, answered with Return (Start).
wait_window '^Vork Config$' 150 "setup dialog" || exit 0
shot setup
below "$(mean setup 100x40+0+0)" 0.99 || note "setup dialog is blank"
stage "setup dialog answered"
key Return 1
xdotool mousemove 0 0

# Splash: the picture in the middle of the screen while loading.
splash_shown "$refs/splash.jpg"
stage "splash"

# Title: fades in over the music and stands for six seconds.
wait_window '^Vork$' 150 "main window" || exit 0
xdotool mousemove 0 0
sleep 2
shot title
d=$(rmse title 640x480+0+0 "$refs/title.jpg" 640x480+0+0)
below "$d" 0.08 || note "title picture not shown (difference $d)"
stage "title"

# Menu: the background and the strip around a box of topics. The pointer may have
# selected a topic when the window opened under it: Up goes back to the first.
sleep 6
for _ in 1 2 3 4 5; do key Up 0.2; done
shot menu
d=$(rmse menu 640x80+0+400 "$refs/_help1.jpg" 640x80+0+0)
below "$d" 0.08 || note "menu strip not shown (difference $d)"
d=$(rmse menu 200x100+0+20 "$refs/_full.jpg" 200x100+0+20)
below "$d" 0.08 || note "menu background not shown (difference $d)"
d=$(rmse menu 120x60+260+170 "$refs/_full.jpg" 120x60+260+170)
below 0.02 "$d" || note "no menu box over the background"
stage "menu"

# The first topic's first article, then its second page.
key Return 2
shot article1
d=$(rmse article1 150x80+0+400 "$refs/_help2.jpg" 150x80+0+0)
below "$d" 0.08 || note "viewer strip not shown (difference $d)"
d=$(rmse article1 40x18+0+0 "$refs/_topbar.jpg" 40x18+0+0)
below "$d" 0.08 || note "viewer title bar not shown (difference $d)"
below 0.02 "$(rmse article1 600x300+20+60 "$refs/_full.jpg" 600x300+20+60)" || note "no article page"
stage "article opened"

# The picture link of the welcome page (at 460, 375 - 610, 405): hovering brightens it.
wx=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1/p')
wy=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\2/p')
xdotool mousemove $((wx + 535)) $((wy + 390))
sleep 1
shot hovered
same_png article1 hovered && note "hovering the link changed nothing"
# The title bar: no link and no page zone under the pointer.
xdotool mousemove $((wx + 320)) $((wy + 10))
sleep 1
stage "link hovered"

key s 2
saved=$HOME/Docs/Vork/issue
if [ -f "$saved/Welcome.htm" ]; then
  for pic in $(grep -o 'src="[^"]*"' "$saved/Welcome.htm" | sed 's/src="\(.*\)"/\1/'); do
    [ -s "$saved/$pic" ] || note "saved page names $pic, which is not beside it"
  done
  grep -q 'src=' "$saved/Welcome.htm" || note "saved page has no pictures"
else
  note "article not saved as $saved/Welcome.htm"
fi
stage "article saved"

key Right 2
shot article2
same_png article1 article2 && note "the page did not turn"
stage "next page"

# The hidden mode: typing its word sets the floaters moving over the page; again ends it.
for letter in r i p p l e; do key "$letter" 0.2; done
sleep 1
shot hidden1
sleep 0.5
shot hidden2
same_png article2 hidden1 && note "hidden mode: no floaters"
same_png hidden1 hidden2 && note "hidden mode: the floaters do not move"
for letter in r i p p l e; do key "$letter" 0.2; done
sleep 1
stage "hidden mode"

# The text-screen article: dark blue cells (attribute 1x) over the page.
key Escape 2
for _ in 1 2 3 4; do key Down 0.3; done
key Return 2
shot textscreen
blue=$(convert "$work/textscreen.png" -crop 480x350+80+50 +repage -fill white +opaque '#00007F' \
  -fill black -opaque '#00007F' -format '%[fx:1-mean]' info:)
below 0.4 "$blue" || note "text screen not shown (dark blue share $blue)"
key Right 2
shot textscreen2
same_png textscreen textscreen2 && note "the next text screen did not show"
stage "text screens"

key Escape 2
shot back
d=$(rmse back 640x80+0+400 "$refs/_help1.jpg" 640x80+0+0)
below "$d" 0.08 || note "not back in the menu (difference $d)"
stage "back to the menu"

# The outro: the scene between two black bars, moving.
key Escape 4
shot outro1
sleep 2
shot outro2
below "$(mean outro1 640x50+0+5)" 0.02 || note "outro: no black bar at the top"
below 0.02 "$(mean outro1 640x300+0+90)" || note "outro: the scene band is black"
same_png outro1 outro2 && note "outro: the picture does not move"
stage "outro"
key Escape 1
await_exit 100 "after the outro"
INNER

run_in_x 240 1024x768x24 "$work/inside-x.sh"
x_result exit
(cd "$issue" && find . -type f -print0 | sort -z | xargs -0 sha1sum) >"$work/issue-after.sum"
cmp -s "$work/issue-before.sum" "$work/issue-after.sum" ||
  fail "the issue folder changed: $(diff "$work/issue-before.sum" "$work/issue-after.sum")"
heard "$work/audio.raw"
# VORK_E2E_SHOTS=DIR keeps the menu, an article page and the outro (the README's pictures).
if [ -n "${VORK_E2E_SHOTS:-}" ]; then
  mkdir -p "$VORK_E2E_SHOTS"
  cp "$work/menu.png" "$VORK_E2E_SHOTS/menu.png"
  cp "$work/article1.png" "$VORK_E2E_SHOTS/article.png"
  cp "$work/outro1.png" "$VORK_E2E_SHOTS/outro.png"
fi
echo "e2e demo: ok"
