#!/usr/bin/env bash
# SIGTERM ends the real vork at any point, and a sound file that once hung the reader
# plays (or stays silent) without holding it up. Under Xvfb:
#  - the demo issue with an MP3 that never finished decoding as its first track (a fuzz
#    input, less its first byte): the reader runs from title to outro and ends by itself;
#  - SIGTERM in the menu ends it within a few seconds;
#  - SIGTERM while a fatal error's message box waits for its answer ends it too.
# (SDL turns the signal into a quit event, which no loop reads while a box or a hang holds
# the main thread.)
# Usage: terminate.sh <path of vork> <build dir>
set -euo pipefail

source "$(dirname "$(realpath "$0")")/e2e_open.bash" terminate "$@"
[ -f "$build/demo-issue/vork.cfg" ] || { echo "SKIP: no demo issue"; exit 0; }
hang=$(ls "$E2E_DIR"/../../fuzz/corpus/audio/mp3_rate_change_every_frame_*.bin | head -1)
cp -r "$build/demo-issue" "$work/issue"
tail -c +2 "$hang" >"$work/issue/hang.mp3"
# The first line of a key wins, so these go in front of the issue's own.
{ printf '!music file1 hang.mp3\r\n!music title1 Hang\r\n!splash pause 0\r\n'; cat "$build/demo-issue/vork.cfg"; } \
  >"$work/issue/vork.cfg"
# A fatal error once the window is open (the menu moved off the screen), with SDL running.
cp -r "$build/demo-issue" "$work/fatal"
{ printf '!menu x -100000\r\n!splash pause 0\r\n'; cat "$build/demo-issue/vork.cfg"; } >"$work/fatal/vork.cfg"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E_DIR/inside_x.bash" "$@"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sound.raw HOME=$work/home XDG_CONFIG_HOME=$work/config
# Settings of its own: no setup dialog, whatever the other scripts stored.
mkdir -p "$HOME" "$XDG_CONFIG_HOME/vork"
printf 'Show setup=0\nbpp=32\nwindowed=1\nsound=1\n' >"$XDG_CONFIG_HOME/vork/settings"
# Ends within TENTHS tenths of a second of now, or is noted and stopped; its status in rc.
ends_within() {  # tenths what
  for _ in $(seq 1 "$1"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then note "vork did not end $2"; kill -KILL "$pid"; fi
  wait "$pid"
  rc=$?
}
# SDL labels its message box in UTF-8, which "xdotool search --name" does not read.
find_box() {
  for _ in $(seq 1 200); do
    for w in $(xdotool search --classname '.*' 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Vork error" ] && return 0
    done
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  note "the message box did not appear"
  return 1
}

# The hanging MP3: keys still go through, and Escape leads out through the outro.
"$vork" --issue "$work/issue" --windowed --sound 2>"$work/vork.err" &
pid=$!
wait_window '^Vork$' 200 "the main window with the hanging MP3" || exit 0
stage "main window"
for _ in $(seq 1 30); do
  kill -0 "$pid" 2>/dev/null || break
  key Escape 1
done
ends_within 100 "with the hanging MP3 after Escape"
echo "$rc" >"$work/x.rc"
stage "read with the hanging MP3 and left"

# SIGTERM in the menu.
"$vork" --issue "$work/issue" --windowed --sound 2>>"$work/vork.err" &
pid=$!
wait_window '^Vork$' 200 "the main window" || exit 0
sleep 2
kill -TERM "$pid"
ends_within 60 "within 6 s of SIGTERM in the menu"
[ "$rc" = 0 ] || [ "$rc" = 143 ] || note "SIGTERM in the menu: status $rc"
stage "SIGTERM in the menu"

# SIGTERM while the message box of a fatal error waits.
"$vork" --issue "$work/fatal" --windowed --no-sound 2>>"$work/vork.err" &
pid=$!
find_box || { kill -KILL "$pid"; wait "$pid"; exit 0; }
sleep 0.5
kill -0 "$pid" 2>/dev/null || note "vork ended before SIGTERM came, with its message box open"
kill -TERM "$pid"
ends_within 60 "within 6 s of SIGTERM while its message box was open"
stage "SIGTERM with the message box open: status $rc"
INNER
run_in_x 240 1024x768x24 "$work/inside-x.sh"
x_result exit
echo "e2e terminate: ok"
