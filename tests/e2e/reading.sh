#!/usr/bin/env bash
# Reads a small test issue with the real vork under Xvfb: the menu shows, an article
# opens, a page turns, the article is saved, the reader goes back and leaves.
# Usage: reading.sh <path of vork> <build dir>
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d "$build/e2e-reading.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/vork.err" ] && sed 's/^/  vork: /' "$work/vork.err" >&2; exit 1; }

le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
# A grey 24-bit BMP (the reader takes a BMP whatever the name says); width * 3 must be a
# multiple of 4. Usage: grey_bmp WIDTH HEIGHT OCTAL_LEVEL FILE
grey_bmp() {
  local w=$1 h=$2 level=$3 out=$4
  local size=$((w * h * 3))
  {
    printf 'BM'
    printf "$(le32 $((54 + size)))$(le32 0)$(le32 54)$(le32 40)$(le32 "$w")$(le32 "$h")"
    printf '\x01\x00\x18\x00'
    printf "$(le32 0)$(le32 "$size")$(le32 2835)$(le32 2835)$(le32 0)$(le32 0)"
    head -c "$size" /dev/zero | tr '\0' "\\$level"
  } >"$out"
}

issue=$work/issue
files=$work/files
mkdir -p "$issue/data" "$files"
fonts=/usr/share/fonts/truetype/dejavu
cp "$fonts/DejaVuSansMono.ttf" "$issue/cour.ttf"
cp "$fonts/DejaVuSans.ttf" "$issue/verdana.ttf"
cp "$fonts/DejaVuSans-Bold.ttf" "$issue/verdanab.ttf"
cp "$fonts/DejaVuSans-Oblique.ttf" "$issue/verdanai.ttf"
cp "$fonts/DejaVuSans-BoldOblique.ttf" "$issue/verdanaz.ttf"

grey_bmp 640 480 100 "$files/_full.jpg"
grey_bmp 640 80 040 "$files/_help1.jpg"
grey_bmp 640 80 040 "$files/_help2.jpg"
grey_bmp 640 20 060 "$files/_topbar.jpg"
grey_bmp 640 480 140 "$files/_help_ov.jpg"
grey_bmp 320 240 200 "$files/splash.bmp"
grey_bmp 640 480 300 "$files/title.bmp"
grey_bmp 60 12 377 "$files/_clkfont.bmp"
printf 'First page of the article <newpage> Second page, <b>other words</b> here' >"$files/first.aua"
printf 'Another article' >"$files/second.aua"
cat >"$files/vork.cfg" <<'CFG'
!splash file splash.bmp
!splash pause 0
!titlepic file title.bmp
!titlepic pause 1
topic news News of the day
news first.aua Reading test~one
news second.aua Second~two
topic more More
more second.aua Second again
CFG
# The outro's scene (and the pictures its description names) come from the demo issue's
# generator; the issue's own pictures are written over them above.
demogen=$build/tools/demogen/demogen
[ -x "$demogen" ] || fail "demogen not built at $demogen"
here=$(dirname "$(realpath "$0")")
mkdir -p "$work/demo" "$work/demo-work"
"$demogen" "$here/../../demo" "$work/demo" "$work/demo-work" >/dev/null || fail "demogen"
for f in "$work/demo"/outro.3ds "$work/demo"/outro.3vs "$work/demo"/*.jpg "$work/demo"/*.bmp; do
  [ -e "$files/$(basename "$f")" ] || cp "$f" "$files/"
done
printf '!outro 3ds outro.3ds\n!outro 3vs outro.3vs\n!outro border 60\n' >>"$files/vork.cfg"
vorktool=$build/tools/vorktool
[ -x "$vorktool" ] || fail "vorktool not built at $vorktool"
"$vorktool" pack "$issue/data/vork.dat" "$files" >/dev/null || fail "vorktool pack"

# Stored settings: no setup dialog.
mkdir -p "$XDG_CONFIG_HOME/vork"
printf 'Show setup=0\nbpp=32\nwindowed=1\nsound=0\n' >"$XDG_CONFIG_HOME/vork/settings"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
vork=$1
work=$2
issue=$work/issue
unset SDL_VIDEODRIVER
note() { echo "$*" >>"$work/x.fail"; }
shot() { import -window "$win" -depth 8 "$work/$1.rgb" 2>/dev/null; }
# The grey level at x, y of a screenshot of the window (the client area is 640 x 480).
pixel() { od -An -tu1 -j $((($3 * 640 + $2) * 3)) -N 1 "$work/$1.rgb" | tr -d ' '; }
key() { xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key --clearmodifiers "$1"; sleep "${2:-1}"; }

"$vork" --issue "$issue" --windowed --no-sound 2>"$work/vork.err" &
pid=$!
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --name '^Vork$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$win" ]; then note "no main window"; kill "$pid" 2>/dev/null; wait "$pid"; exit 0; fi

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
[ -f "$issue/Reading_test.htm" ] || note "article not saved"
key Escape 2
shot back
[ "$(pixel back 30 240)" = "$outside" ] || note "not back in the menu"
key Escape 2
# The outro: a key starts its closing fade.
key space 0
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then note "vork did not end"; kill "$pid"; fi
wait "$pid"
echo $? >"$work/x.rc"
INNER
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inside-x.sh" "$vork" "$work" || fail "xvfb-run failed"
[ ! -e "$work/x.fail" ] || fail "$(cat "$work/x.fail")"
[ "$(cat "$work/x.rc")" = 0 ] || fail "vork ended with $(cat "$work/x.rc")"
page=$(cat "$issue/Reading_test.htm")
case $page in
  *"<title>Reading test</title>"*"First"*"Second"*"<b>"*) ;;
  *) fail "saved page: $page" ;;
esac
echo "e2e reading: ok"
