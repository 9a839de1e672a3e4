#!/usr/bin/env bash
# The Windows build read end to end under Wine and Xvfb on the demo issue: setup dialog,
# splash, title, menu, an article, S (saved), the outro and exit code 0. The menu and the
# article page must equal the native build's frames pixel for pixel outside the clock
# (VORK_NATIVE_SHOTS names the folder where tests/e2e/demo.sh left them with
# VORK_E2E_SHOTS); the sound, recorded through ALSA's file plugin, must not be silent.
# Usage: demo.sh <path of vork.exe> <build dir>; WINEPREFIX names the prepared Wine prefix.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/../e2e_open.bash" windows-demo "$@"
demo=$build/demo-issue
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

# The run under X gets a Wine server of its own, over the same drive. Wine starts a server's
# desktop with the display of the first program that needs one: one of the suite's tests,
# run at the same time without a display, would leave vork.exe no window to open.
shared=$WINEPREFIX
export WINEPREFIX=$work/wine
mkdir -p "$WINEPREFIX"
cp -a "$shared"/*.reg "$shared/.update-timestamp" "$shared/dosdevices" "$WINEPREFIX/"
ln -s "$shared/drive_c" "$WINEPREFIX/drive_c"
e2e_at_exit() { WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true; }

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
issue=$work/issue
refs=$work/refs
unset SDL_VIDEODRIVER SDL_AUDIODRIVER

cd "$issue"
wine "$vork" 2>"$work/vork.err" &
pid=$!

wait_window '^Vork Config$' 300 "setup dialog" || exit 0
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

splash_shown "$refs/splash.jpg"
stage "splash"

wait_window '^Vork$' 300 "main window" || exit 0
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
same_png outro1 outro2 && note "outro: the picture does not move"
stage "outro"
key Escape 1
await_exit 150 "after the outro"
INNER

run_in_x 300 1024x768x24 "$work/inside-x.sh"
x_result exit

# Saved articles go to Documents\Vork\<issue name>.
saved=$(find "$documents/Vork" -name Welcome.htm 2>/dev/null | head -n 1)
[ -n "$saved" ] || fail "S saved no Welcome.htm under $documents/Vork"
rm -rf "$documents/Vork"

heard "$work/audio.raw"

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
