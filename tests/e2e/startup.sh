#!/usr/bin/env bash
# Starts the real vork under Xvfb without a data file: it must show its message box,
# print the same text on stderr, and end with a failure status once the box is answered.
# Usage: startup.sh <path of vork> <build dir>
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d "$build/e2e-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

want_message="Vork error: EXCEPTION: 'Datafile (vork.dat) not found!
Please reinstall Vork.
Looked for data/vork.dat and vork.dat in $(realpath "$work").'"

# Command-line answers that need no display at all.
"$vork" --version | grep -q '^vork [0-9]' || fail "--version"
"$vork" --help | grep -q -- '--issue DIR' || fail "--help"

# No display at all and no driver named: it ends at once and says why.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$vork" --issue "$work" 2>"$work/nodisplay.err"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "run without a display ended with $rc, expected 1"
grep -q '^Vork error: No display: ' "$work/nodisplay.err" || fail "no-display stderr: $(cat "$work/nodisplay.err")"
[ "$(wc -l <"$work/nodisplay.err")" -eq 2 ] || fail "no-display message: $(cat "$work/nodisplay.err")"

# Misused options: the usage line and status 2, before anything else.
set +e
"$vork" --issue 2>"$work/usage.err"
rc=$?
set -e
[ "$rc" -eq 2 ] || fail "--issue without a folder ended with $rc, expected 2"
[ "$(head -1 "$work/usage.err")" = "vork: --issue needs a folder" ] || fail "--issue: $(cat "$work/usage.err")"
grep -q '^usage: vork ' "$work/usage.err" || fail "no usage line: $(cat "$work/usage.err")"

# Headless: the message goes to stderr only and nothing waits for an answer.
set +e
SDL_VIDEODRIVER=dummy timeout 20 "$vork" --issue "$work" 2>"$work/headless.err"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "headless run ended with $rc, expected 1"
[ "$(cat "$work/headless.err")" = "$want_message" ] || fail "headless stderr: $(cat "$work/headless.err")"

# With a display: a real message box, answered with the Return key.
cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
vork=$1
work=$2
unset SDL_VIDEODRIVER
"$vork" --issue "$work" --windowed 2>"$work/x.err" &
pid=$!
box=""
for _ in $(seq 1 100); do
  # SDL labels its box in UTF-8, which "search --name" does not read; getwindowname does.
  for w in $(xdotool search --classname '.*' 2>/dev/null || true); do
    if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Vork error" ]; then box=$w; break; fi
  done
  [ -n "$box" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$box" ]; then
  echo "no message box appeared" >"$work/x.fail"
  kill "$pid" 2>/dev/null
  wait "$pid"
  exit 0
fi
# Still running while the box is up: the box waits for its answer.
sleep 0.5
kill -0 "$pid" 2>/dev/null || echo "vork ended before the box was answered" >"$work/x.fail"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "vork did not end after the box was answered" >"$work/x.fail"
  kill "$pid"
fi
wait "$pid"
echo $? >"$work/x.rc"
INNER
timeout 60 "$(dirname "$(realpath "$0")")/with-xvfb" 1024x768x24 bash "$work/inside-x.sh" "$vork" "$work" || fail "the run under Xvfb failed"
[ ! -e "$work/x.fail" ] || fail "$(cat "$work/x.fail")"
[ "$(cat "$work/x.rc")" = 1 ] || fail "windowed run ended with $(cat "$work/x.rc"), expected 1"
[ "$(cat "$work/x.err")" = "$want_message" ] || fail "stderr under X: $(cat "$work/x.err")"
echo "e2e startup: ok"
