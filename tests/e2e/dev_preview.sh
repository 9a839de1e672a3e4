#!/usr/bin/env bash
# The preview of an issue in the making under Xvfb: vork --dev reads the source folder that
# vorktool new wrote (no vork.dat), opens the article --article names, and with no key
# pressed shows a saved change of it, then a saved markup error as an overlay while it
# keeps running, then the fixed page again.
# Usage: dev_preview.sh <path of vork> <build dir>
set -euo pipefail

source "$(dirname "$(realpath "$0")")/e2e_open.bash" dev-preview "$@"
"$build/tools/vorktool" new "$work/issue" --title "Preview" >"$work/new.log" || fail "vorktool new: $(cat "$work/new.log")"
rm "$work/issue/data/vork.dat"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
src=$work/issue/src
unset SDL_VIDEODRIVER
export HOME=$work/home
mkdir -p "$HOME"
# Settings of its own, the setup dialog switched off: what another test left in a shared
# settings folder must not decide whether a dialog comes first.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/vork"
printf 'Show setup=0\nbpp=32\nwindowed=1\nsound=0\n' >"$XDG_CONFIG_HOME/vork/settings"
now() { date +%s.%N; }
# The page area of the window, 600 x 300 from 20,25.
page_shot() { import -window "$win" -crop 600x300+20+25 +repage "$work/$1.png" 2>/dev/null; }
differs() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" != 0 ]; }
# The overlay's left edge, in the middle of its box at the foot of the page.
overlay_shown() {
  import -window "$win" "$work/full.png" 2>/dev/null
  [ "$(convert "$work/full.png" -format '%[pixel:p{10,371}]' info: 2>/dev/null)" = "srgb(255,96,64)" ]
}
# Waits up to TENTHS tenths of a second for CONDITION; 1 when it never held.
wait_for() {  # tenths condition...
  local tenths=$1
  shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

"$vork" --dev --issue "$src" --article start/1/1 --windowed --no-sound 2>"$work/vork.err" &
pid=$!
wait_window '^Vork$' 300 "main window" || exit 0
# The article, once two looks in a row agree.
page_shot a
# A page of text and a picture has many colours; an empty window, a fade or the splash few.
stable() {
  page_shot b
  differs a b && { cp "$work/b.png" "$work/a.png"; return 1; }
  [ "$(identify -format %k "$work/b.png" 2>/dev/null)" -gt 200 ]
}
wait_for 200 stable || { note "the article never settled"; kill "$pid"; exit 0; }
stage "the article is shown without a key"

sed -i 's/This issue was made by/SAVED AGAIN: this issue was made by/' "$src/hello.aua"
t0=$(now)
changed() { page_shot c; differs a c; }
if wait_for 100 changed; then
  took=$(awk -v a="$(now)" -v b="$t0" 'BEGIN { printf "%.3f", a - b }')
  echo "figure: saved change on screen after $took s" >>"$work/stages"
  stage "a saved change shows with no key pressed"
  # How soon is a figure to read, not a check: a loaded machine takes longer.
else
  note "the saved change did not reach the screen"
fi
page_shot good

sed -i 's/<b>Next steps<\/b>/<colour FF0000>Next steps/' "$src/hello.aua"
if wait_for 100 overlay_shown; then
  stage "a markup error shows as an overlay"
else
  note "no overlay for the markup error"
fi
kill -0 "$pid" 2>/dev/null && stage "the reader still runs" || note "the reader ended on a markup error"
grep -q "unknown tag 'colour'" "$work/vork.err" && note "the error went to a fatal message: $(cat "$work/vork.err")"

sed -i 's/<colour FF0000>Next steps/<b>Next steps<\/b> (fixed)/' "$src/hello.aua"
fixed() { ! overlay_shown && { page_shot d; differs good d; }; }
if wait_for 100 fixed; then
  stage "the fixed page replaces the overlay"
else
  note "the fixed page did not come back"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER
run_in_x 120 1024x768x24 "$work/inside-x.sh"
x_result
grep -q "the fixed page replaces the overlay" "$work/stages" || fail "the preview did not reach its end"
echo "dev preview: ok"
