#!/usr/bin/env bash
# The library window under Xvfb: three installed issues and none named open the picker,
# 640 x 480 and titled Vork, with each issue's title picture as a thumbnail; Right and
# Enter read the second, which is then listed first; Escape ends vork with status 0.
# Usage: picker.sh <path of vork> <build dir>
set -euo pipefail

source "$(dirname "$(realpath "$0")")/e2e_open.bash" picker "$@"
for name in Alpha Beta Gamma; do
  mkdir -p "$work/data/vork/issues"
  cp -r "$build/demo-issue" "$work/data/vork/issues/$name"
done
mkdir -p "$work/empty" "$work/home"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
unset SDL_VIDEODRIVER
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_DATA_DIRS=$work/none
start() {
  (cd "$work/empty" && exec "$vork" --no-sound --windowed 2>>"$work/vork.err") &
  pid=$!
}

start
wait_window '^Vork$' 200 "the picker" || exit 0
stage "the picker shown"
size=$(xwininfo -id "$win" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 640x480 ] || note "the picker is $size, not 640x480"
await 50 shot picker || note "no screenshot of the picker"
# Each tile's thumbnail holds the demo's title picture (hundreds of colours), not the grey
# of a missing one: three installed issues and the build's demo.
for at in +30+70 +240+70 +450+70 +30+246; do
  colours=$(convert "$work/picker.png" -crop "160x120$at" +repage -format %k info:)
  [ "$colours" -gt 500 ] || note "the thumbnail at $at has $colours colours"
done
key Right
key Return
# The issue picked is read: the setup dialog of a first start comes.
wait_window '^Vork Config$' 200 "the setup dialog after the picker" || exit 0
stage "Beta read"
first=$(head -1 "$work/config/vork/recent issues" 2>/dev/null)
[ "$first" = "$work/data/vork/issues/Beta" ] || note "the issue read first is '$first', not Beta"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

start
wait_window '^Vork$' 200 "the picker the second time" || exit 0
key Escape
await 50 bash -c "! kill -0 $pid 2>/dev/null" || note "Escape did not close the picker"
wait "$pid"
echo $? >"$work/x.rc"
stage "Escape ended vork"
INNER

run_in_x 120 1024x768x24 "$work/inside-x.sh"
x_result exit
listed=$(HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_DATA_DIRS=$work/none \
  "$vork" --list-issues | grep -F "$work/data" | cut -f1 | tr '\n' ' ')
[ "$listed" = "Beta Alpha Gamma " ] || fail "--list-issues gives '$listed'"
echo "picker: ok"
