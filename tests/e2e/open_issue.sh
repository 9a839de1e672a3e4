#!/usr/bin/env bash
# What vork opens when it is pointed at something: a plain argument naming an issue's
# folder, its vork.cfg or a zip of it; a display that is named but does not answer; a
# sound device that is missing. Headless (SDL's dummy video driver) where a window is not
# the point: an issue without a data file ends at once with a message that names the
# folder it was read from, which shows where vork went.
# Usage: open_issue.sh <path of vork> <build dir>
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d "$build/e2e-open.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config

# An issue folder whose vork.cfg is there but whose data file is not.
mkdir -p "$work/Mag Two"
printf 'topic news News\n' >"$work/Mag Two/vork.cfg"
(cd "$work" && zip -qr "mag.zip" "Mag Two")

# Runs vork headless in $work/elsewhere with the arguments; sets rc and err.
run() {
  mkdir -p "$work/elsewhere"
  set +e
  err=$(cd "$work/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 "$vork" --no-sound "$@" 2>&1 >/dev/null)
  rc=$?
  set -e
}

for target in "$work/Mag Two" "$work/Mag Two/vork.cfg" "$work/Mag Two/VORK.CFG"; do
  [ -e "$target" ] || cp "$work/Mag Two/vork.cfg" "$target"
  run "$target"
  [ "$rc" -eq 1 ] || fail "vork '$target' ended with $rc: $err"
  echo "$err" | grep -qF "vork.dat in $(realpath "$work/Mag Two")." || fail "vork '$target' did not read that issue: $err"
done

run "$work/mag.zip"
[ "$rc" -eq 1 ] || fail "vork mag.zip ended with $rc: $err"
echo "$err" | grep -qE "vork.dat in $work/cache/vork/zips/mag-[0-9a-f]{16}/Mag Two\." ||
  fail "vork mag.zip did not read the unpacked issue: $err"

printf 'not a zip' >"$work/broken.zip"
run "$work/broken.zip"
[ "$rc" -eq 1 ] || fail "vork broken.zip ended with $rc"
echo "$err" | grep -qF "The file '$work/broken.zip' is not a zip that can be read" || fail "broken zip: $err"

# A display that is named but does not answer: no invisible run, a message and status 1.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
set +e
err=$(env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=":$n" timeout 20 "$vork" --issue "$work/Mag Two" 2>&1)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "a display that does not answer: status $rc, $err"
echo "$err" | grep -qF "No display: the display ':$n' (DISPLAY) does not answer." || fail "stale display: $err"

# No sound device: said once, and the reader goes on without sound.
(cd "$build/demo-issue" && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=none-such "$vork" --sound 2>"$work/nosound.err" >/dev/null) &
reader=$!
for _ in $(seq 1 200); do
  grep -q 'No sound device' "$work/nosound.err" && break
  kill -0 "$reader" 2>/dev/null || break
  sleep 0.1
done
kill "$reader" 2>/dev/null || true
wait "$reader" 2>/dev/null || true
[ "$(grep -c '^vork: No sound device: .*, playing without sound$' "$work/nosound.err")" -eq 1 ] ||
  fail "no sound device: $(cat "$work/nosound.err")"
"$vork" --list-audio-devices >/dev/null || fail "--list-audio-devices"
echo "open_issue: ok"
