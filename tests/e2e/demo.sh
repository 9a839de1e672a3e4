#!/usr/bin/env bash
# Checks the bundled demo issue with vorktool check (and a damaged copy of it), then
# reads it with the real vork under Xvfb (tests/e2e/demo_steps.bash), from the setup dialog
# to the end of the outro, and checks every stage on screenshots of the window: setup dialog,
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

# Saved articles go to the documents folder that the user-dirs file names.
export DEMO_RUN=native DEMO_SAVED=$HOME/Docs/Vork/issue
run_in_x 240 1024x768x24 "$E2E_DIR/demo_steps.bash"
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
