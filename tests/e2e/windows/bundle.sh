#!/usr/bin/env bash
# The Windows zip of an issue read under Wine: vorktool.exe makes a small issue of the
# test's own (vorktool new) and bundles it (vorktool bundle windows); the zip unpacks to
# vork.exe with the issue beside it, a README.txt with Windows line ends and the licences.
# vork.exe, started from another folder as a double-click or a shortcut may start it,
# opens that issue: its menu shows (the issue's own bottom strip), the outro plays, and it
# ends with exit code 0.
# Usage: bundle.sh <path of vork.exe> <build dir>; WINEPREFIX names the prepared Wine prefix.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/../e2e_open.bash" windows-bundle "$@"
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || fail "WINEPREFIX names no prepared prefix"
wineserver -p 2>/dev/null || true
export WINEDEBUG=-all
tool=$build/tools/vorktool.exe

issue="$work/Bundle Test"
wine "$tool" new "$issue" --title "Bundle test" >"$work/new.out" 2>&1 || fail "vorktool new: $(cat "$work/new.out")"
wine "$tool" bundle windows "$issue" "$work/issue.zip" >"$work/bundle.out" 2>&1 ||
  fail "vorktool bundle windows: $(cat "$work/bundle.out")"
unzip -q "$work/issue.zip" -d "$work/unpacked" || fail "the zip does not unpack"
top="$work/unpacked/Bundle Test"
for f in vork.exe data/vork.dat README.txt; do
  [ -s "$top/$f" ] || fail "the zip has no $f beside vork.exe"
done
cmp -s "$top/vork.exe" "$vork" || fail "the zip's vork.exe is not the build's"
ls "$top"/licenses/*.txt >/dev/null 2>&1 || fail "the zip carries no licences"
lines=$(wc -l <"$top/README.txt")
crlf=$(grep -c $'\r$' "$top/README.txt" || true)
[ "$lines" -gt 10 ] && [ "$crlf" = "$lines" ] || fail "README.txt: $crlf of $lines lines end in CR LF"
grep -q "double-click vork.exe" "$top/README.txt" || fail "README.txt does not say how to start the reader"
wine "$tool" extract "$top/data/vork.dat" _help1.jpg -o "$work/_help1.jpg" >/dev/null 2>&1 || fail "extract _help1.jpg"
echo "zip made and unpacked: vork.exe, the issue, README.txt (CR LF), licences"

# %APPDATA%\vork\settings of the prefix's user: no setup dialog, windowed, no sound card.
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$appdata" ] || fail "no APPDATA folder in the prefix ($appdata)"
mkdir -p "$appdata/vork"
saved_settings=
[ -f "$appdata/vork/settings" ] && saved_settings=$(cat "$appdata/vork/settings")
printf 'Show setup=0\nbpp=32\nwindowed=1\nsound=0\n' >"$appdata/vork/settings"

# As in demo.sh: the run under X gets a Wine server of its own over the same drive.
shared=$WINEPREFIX
export WINEPREFIX=$work/wine
mkdir -p "$WINEPREFIX"
cp -a "$shared"/*.reg "$shared/.update-timestamp" "$shared/dosdevices" "$WINEPREFIX/"
ln -s "$shared/drive_c" "$WINEPREFIX/drive_c"
e2e_at_exit() {
  WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true
  if [ -n "$saved_settings" ]; then printf '%s\n' "$saved_settings" >"$appdata/vork/settings"; fi
}
export BUNDLE_EXE="$top/vork.exe"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
# Not the issue's folder: the reader finds the issue beside itself.
cd "$work"
wine "$BUNDLE_EXE" 2>"$work/vork.err" &
pid=$!

wait_window '^Vork' 300 "main window" || exit 0
xdotool mousemove 0 0
# Space ends the title (and does nothing in the menu): pressed until the menu shows.
menu_strip() { below "$(rmse menu 640x80+0+400 "$work/_help1.jpg" 640x80+0+0)" 0.08; }
space_until_menu() { key space 0.3; shot menu; menu_strip; }
await 300 space_until_menu || note "the issue's menu strip not shown"
stage "menu of the bundled issue"
# The outro's black bar at the top; the first key fades it out, the second ends it.
outro_shown() { below "$(convert "$work/outro.png" -crop 640x50+0+5 +repage -format '%[fx:mean]' info:)" 0.02; }
key Escape
await_shot outro 100 outro_shown || note "no outro after the menu"
key Escape 0.5
key Escape
await_exit 150 "after the outro"
INNER

run_in_x 300 1024x768x24 "$work/inside-x.sh"
x_result exit
echo "e2e windows bundle: ok"
