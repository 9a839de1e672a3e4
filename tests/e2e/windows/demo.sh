#!/usr/bin/env bash
# The Windows build read end to end under Wine and Xvfb on the demo issue: setup dialog,
# splash, title, menu, an article, S (saved), the outro and exit code 0. The menu and the
# article page must equal the native build's frames pixel for pixel outside the clock
# (VORK_NATIVE_SHOTS names the folder where tests/e2e/demo.sh left them with
# VORK_E2E_SHOTS); the sound, recorded through ALSA's file plugin, must not be silent.
# Usage: demo.sh <path of vork.exe> <build dir>; WINEPREFIX names the prepared Wine prefix.
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
demo=$build/demo-issue
work=$(mktemp -d "$build/e2e-wine.XXXXXX")
trap '[ -n "${VORK_E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/vork.err" ] && sed 's/^/  vork: /' "$work/vork.err" | grep -v multiarch >&2
  exit 1
}
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || fail "WINEPREFIX names no prepared prefix"
# The Wine server runs already (scripts/wine-env); one more start is harmless.
wineserver -p 2>/dev/null || true
[ -f "$demo/data/vork.dat" ] || fail "demo issue not built"
export WINEDEBUG=-all

issue=$work/issue
cp -r "$demo" "$issue"
refs=$work/refs
mkdir -p "$refs"
for name in splash.jpg title.jpg _help1.jpg _help2.jpg _full.jpg; do
  wine "$build/tools/vorktool.exe" extract "$demo/data/vork.dat" "$name" -o "$refs/$name" >/dev/null 2>&1 ||
    fail "extract $name"
done

# %APPDATA%\vork\settings of the prefix's user: ask for the setup dialog, windowed.
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$appdata" ] || fail "no APPDATA folder in the prefix ($appdata)"
mkdir -p "$appdata/vork"
printf 'Show setup=1\nbpp=32\nwindowed=1\nsound=1\n' >"$appdata/vork/settings"
# Saved articles go to Documents; the demo's saved page is looked for there and here.
documents=$(winepath -u 'C:\users\'"$(wine cmd /c echo %USERNAME% 2>/dev/null | tr -d '\r')"'\Documents' 2>/dev/null)

# No sound card: WASAPI plays into ALSA's null device through the file plugin, which keeps
# a copy of every sample.
cat >"$work/asound.conf" <<EOF
pcm.null { type null }
pcm.!default { type file slave.pcm "null" file "$work/audio.raw" format "raw" }
ctl.!default { type hw card 0 }
EOF
export ALSA_CONFIG_PATH=$work/asound.conf

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
vork=$1
work=$2
issue=$work/issue
refs=$work/refs
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
note() { echo "$*" >>"$work/x.fail"; }
stage() { echo "stage: $*" >>"$work/stages"; }
find_window() {
  local w=""
  for _ in $(seq 1 "$2"); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$w"
}
shot() { import -window "$win" "$work/$1.png" 2>/dev/null || note "$1: no screenshot"; }
rmse() {
  convert "$work/$1.png" -crop "$2" +repage "$work/a.png"
  convert "$3" -crop "$4" +repage "$work/b.png"
  compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a < b) }'; }
key() { xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key --clearmodifiers "$1"; sleep "${2:-1}"; }

cd "$issue"
wine "$vork" 2>"$work/vork.err" &
pid=$!

win=$(find_window '^Vork Config$' 300)
if [ -z "$win" ]; then note "setup dialog did not appear"; kill "$pid" 2>/dev/null; wait "$pid"; exit 0; fi
shot setup
stage "setup dialog answered"
key Return 1
xdotool mousemove 0 0
# Wine closes the dialog's window a little later than the native build does.
for _ in $(seq 1 100); do
  [ -z "$(xdotool search --onlyvisible --name '^Vork Config$' 2>/dev/null)" ] && break
  sleep 0.1
done
sleep 0.5

import -window root "$work/root.png" 2>/dev/null
read -r sw sh < <(identify -format '%w %h' "$refs/splash.jpg")
read -r rw rh < <(identify -format '%w %h' "$work/root.png")
d=$(rmse root "${sw}x${sh}+$(((rw - sw) / 2))+$(((rh - sh) / 2))" "$refs/splash.jpg" "${sw}x${sh}+0+0")
below "$d" 0.08 || note "splash not shown (difference $d)"
stage "splash"

win=$(find_window '^Vork$' 300)
if [ -z "$win" ]; then note "no main window"; kill "$pid" 2>/dev/null; wait "$pid"; exit 0; fi
xdotool mousemove 0 0
sleep 2
shot title
d=$(rmse title 640x480+0+0 "$refs/title.jpg" 640x480+0+0)
below "$d" 0.08 || note "title picture not shown (difference $d)"
stage "title"

sleep 6
for _ in 1 2 3 4 5; do key Up 0.2; done
shot menu
d=$(rmse menu 640x80+0+400 "$refs/_help1.jpg" 640x80+0+0)
below "$d" 0.08 || note "menu strip not shown (difference $d)"
stage "menu"

key Return 2
shot article1
d=$(rmse article1 150x80+0+400 "$refs/_help2.jpg" 150x80+0+0)
below "$d" 0.08 || note "viewer strip not shown (difference $d)"
stage "article opened"

key s 2
stage "article saved"

key Escape 2
key Escape 4
shot outro1
sleep 2
shot outro2
[ "$(compare -metric AE "$work/outro1.png" "$work/outro2.png" null: 2>&1)" = 0 ] && note "outro: the picture does not move"
stage "outro"
key Escape 1

for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then note "vork did not end after the outro"; kill "$pid"; fi
wait "$pid"
echo $? >"$work/x.rc"
INNER

timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inside-x.sh" "$vork" "$work" || fail "xvfb-run failed"
[ -f "$work/stages" ] && sed 's/^/  /' "$work/stages"
[ ! -e "$work/x.fail" ] || fail "$(cat "$work/x.fail")"
[ "$(cat "$work/x.rc")" = 0 ] || fail "vork.exe ended with $(cat "$work/x.rc")"

# Saved articles go to Documents\Vork\<issue name>.
saved=$(find "$documents/Vork" -name Welcome.htm 2>/dev/null | head -n 1)
[ -n "$saved" ] || fail "S saved no Welcome.htm under $documents/Vork"
rm -rf "$documents/Vork"

[ -s "$work/audio.raw" ] || fail "no sound was recorded"
[ "$(tr -d '\000' <"$work/audio.raw" | head -c 4096 | wc -c)" -ge 4096 ] || fail "the sound is silent"

# Pixel for pixel against the native frames, with the clock (the demo's "!clock x 611",
# "y 427": four digits) painted over in both.
clock="rectangle 600,420 639,459"
if [ -n "${VORK_NATIVE_SHOTS:-}" ]; then
  for pair in menu:menu article1:article; do
    theirs=$VORK_NATIVE_SHOTS/${pair#*:}.png
    [ -f "$theirs" ] || fail "no native frame $theirs"
    convert "$work/${pair%%:*}.png" -fill black -draw "$clock" "$work/mine.png"
    convert "$theirs" -fill black -draw "$clock" "$work/theirs.png"
    differ=$(compare -metric AE "$work/mine.png" "$work/theirs.png" null: 2>&1 || true)
    [ "$differ" = 0 ] || fail "${pair%%:*}: $differ pixels differ from the native frame outside the clock"
  done
  echo "frames equal the native ones outside the clock"
fi
echo "e2e windows demo: ok"
