#!/usr/bin/env bash
# The Windows build read end to end under Wine and Xvfb on the demo issue, with the native
# run's steps (tests/e2e/demo_steps.bash): setup dialog, splash, title, menu, an article, a
# hovered link, S (saved), the next page, the hidden mode, the text screens, the outro and
# exit code 0. The menu and the article page must equal the native build's frames pixel for
# pixel outside the clock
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
for name in splash.jpg title.jpg _full.jpg _help1.jpg _help2.jpg _topbar.jpg; do
  wine "$build/tools/vorktool.exe" extract "$demo/data/vork.dat" "$name" -o "$refs/$name" >/dev/null 2>&1 ||
    fail "extract $name"
done

# %APPDATA%\vork\settings of the prefix's user: ask for the setup dialog, windowed.
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$appdata" ] || fail "no APPDATA folder in the prefix ($appdata)"
mkdir -p "$appdata/vork"
printf 'Show setup=1\nbpp=32\nwindowed=1\nsound=1\n' >"$appdata/vork/settings"
# Saved articles go to Documents\Vork\<issue name>.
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

rm -rf "$documents/Vork"
export DEMO_RUN=wine DEMO_SAVED=$documents/Vork/issue
run_in_x 300 1024x768x24 "$E2E_DIR/demo_steps.bash"
x_result exit

# Saved articles went to Documents\Vork\<issue name> (the steps checked the page).
rm -rf "$documents/Vork"

heard "$work/audio.raw"

# Pixel for pixel against the native frames, with the clock (the demo's "!clock x 606",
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
