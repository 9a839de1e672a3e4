#!/usr/bin/env bash
# A fatal error after start-up: the demo issue with its menu moved off the screen. The
# real vork must say so once and end with status 1.
# Usage: fatal.sh <path of vork> <build dir>
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
[ -f "$build/demo-issue/vork.cfg" ] || { echo "SKIP: no demo issue"; exit 0; }
work=$(mktemp -d "$build/e2e-fatal.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cp -r "$build/demo-issue" "$work/issue"
# The first line of a key wins, so these go in front of the issue's own.
{ printf '!menu x -100000\r\n!splash pause 0\r\n'; cat "$build/demo-issue/vork.cfg"; } >"$work/issue/vork.cfg"

set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$vork" --issue "$work/issue" 2>"$work/err"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "ended with $rc, expected 1; stderr: $(cat "$work/err")"
count=$(grep -c "bad coords in bright area" "$work/err" || true)
[ "$count" -eq 1 ] || fail "the message came $count times: $(cat "$work/err")"
grep -q "^Vork error: EXCEPTION: 'bad coords in bright area: w=640, h=480, x1=-" "$work/err" ||
  fail "stderr: $(cat "$work/err")"
echo "ok"
