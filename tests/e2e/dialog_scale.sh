#!/usr/bin/env bash
# The setup dialog keeps its size to the eye: twice its pixels on a 4K screen or where the
# desktop asks for twice (GDK_SCALE=2), its own size elsewhere.
# Usage: dialog_scale.sh <path of vork> <build dir>
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$build/e2e-dialog.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
vork=$1
issue=$2
config=$3
unset SDL_VIDEODRIVER
# A new settings folder: the first start shows the dialog.
XDG_CONFIG_HOME=$config "$vork" --issue "$issue" --no-sound 2>/dev/null &
pid=$!
size=""
for _ in $(seq 1 100); do
  for w in $(xdotool search --name '^Vork Config$' 2>/dev/null || true); do
    size=$(xwininfo -id "$w" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  done
  [ -n "$size" ] && break
  sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "$size"
INNER
chmod +x "$work/inside-x.sh"

n=0
while read -r screen scale want; do
  [ "$scale" = - ] && scale=""
  n=$((n + 1))
  got=$(env ${scale:+GDK_SCALE=$scale} bash "$here/with-xvfb" "${screen}x24" "$work/inside-x.sh" "$vork" \
    "$build/demo-issue" "$work/config$n")
  [ "$got" = "$want" ] || fail "the dialog on a $screen screen${scale:+ with GDK_SCALE=$scale} is $got, not $want"
done <<'CASES'
1920x1080 - 340x128
3840x2160 - 680x256
1920x1080 2 680x256
CASES
echo "dialog_scale: ok"
