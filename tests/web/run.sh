#!/usr/bin/env bash
# The browser reader end to end: the demo published with vorktool web, served by a plain
# static server on 127.0.0.1 and read in headless Chromium from the setup dialog to the
# end of the outro, its menu and article page compared with the desktop reader's frames;
# then the small test issue, opened from the disk in each way the page offers; then the
# demo on a phone-sized page by touch alone in Chromium and in Firefox ESR, and offline
# in both once the server is stopped (read-by-touch.mjs).
#   [VORK_NATIVE_SHOTS=DIR] tests/web/run.sh NATIVE_BUILD_DIR [BUNDLE_DIR]
# NATIVE_BUILD_DIR holds vork, vorktool and the demo issue (scripts/test builds them);
# BUNDLE_DIR is the output of scripts/build-web (default build-web/bundle).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath "$1")
bundle=$(realpath "${2:-$root/build-web/bundle}")
work=$(mktemp -d "$build/web-e2e.XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  if [ -n "${VORK_E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$root/scripts/install-deps" browser
# The page's rules for what it fetches and opens, without a browser.
node --test "$here/addresses.test.mjs" >"$work/addresses.log" 2>&1 || fail "the page's address rules: $(cat "$work/addresses.log")"
# Its zip files and touch gestures (fflate from web/node_modules, which scripts/build-web fills).
node --test "$here/page.test.mjs" >"$work/page-units.log" 2>&1 || fail "the page's zips or gestures: $(cat "$work/page-units.log")"
# puppeteer-core as pinned in package-lock.json; it drives the system's Chromium.
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi

# The desktop reader's frames to compare with: those its own end-to-end test kept
# (VORK_E2E_SHOTS of tests/e2e/demo.sh, given here as VORK_NATIVE_SHOTS), else a run of it.
native=${VORK_NATIVE_SHOTS:-}
if [ -z "$native" ] || [ ! -f "$native/menu.png" ] || [ ! -f "$native/article.png" ]; then
  native=$work/native
  VORK_E2E_SHOTS=$native "$root/tests/e2e/demo.sh" "$build/vork" "$build" >"$work/native.log" 2>&1 ||
    fail "the desktop reader's run failed: $(tail -5 "$work/native.log")"
fi

# The page sets text with the faces of its bundle: the standard faces of the families issues
# name, as the desktop reader does, and for other names fontconfig's choice on the building
# machine; the copy read here takes those from the fixed DejaVu set-up that the desktop
# reader's frames are set with, whatever else the machine has installed.
export FONTCONFIG_FILE=$root/tests/support/fonts.conf
mkdir -p "$work/bundle"
cp -r "$bundle/." "$work/bundle/"
rm -rf "$work/bundle/fonts"
"$root/scripts/web/fonts" "$work/bundle/fonts" || fail "the bundle's fonts"
bundle=$work/bundle

site=$work/site
"$build/tools/vorktool" web "$build/demo-issue" "$site" --bundle "$bundle" >"$work/publish.log" ||
  fail "vorktool web: $(cat "$work/publish.log")"

# Beside the demo: the demo with its splash and title pauses at 0, for the start-up figure,
# and one whose outro scene is missing, a fatal error at start-up.
cp -r "$site/issue" "$site/quick"
sed -i -e 's/^!splash pause .*/!splash pause 0/' -e 's/^!titlepic pause .*/!titlepic pause 0/' "$site/quick/vork.cfg"
cp -r "$site/issue" "$site/broken"
sed -i -e 's/^!outro 3ds .*/!outro 3ds missing.3ds/' "$site/broken/vork.cfg"
[ "$(grep -cE '^!(splash|titlepic) pause 0$' "$site/quick/vork.cfg")" = 2 ] &&
  grep -q '^!outro 3ds missing' "$site/broken/vork.cfg" ||
  fail "the demo's vork.cfg has no splash pause or outro scene to change"
# The desktop reader on the broken issue: its message, and its exit status 1.
mkdir -p "$work/fatal-config/vork"
printf 'Show setup=0\n' >"$work/fatal-config/vork/settings"
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/fatal-config \
  "$build/vork" --issue "$site/broken" >/dev/null 2>"$work/native-fatal.txt" || status=$?
[ "$status" = 1 ] || fail "the desktop reader ended with $status on the broken issue"

# The small test issue to open from the disk on the bundle's own page: its folder, a zip
# of the folder, and its vork.dat beside a loose vork.cfg.
source "$root/tests/e2e/reading_issue.bash"
XDG_CONFIG_HOME=$work/drop/xdg make_reading_issue "$work/drop" "$build" >/dev/null
# The zip as macOS makes it: beside each file, its resource fork under __MACOSX/.
python3 - "$work/drop" <<'PY'
import os, sys, zipfile
root = sys.argv[1]
with zipfile.ZipFile(os.path.join(root, "issue.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for folder, _, names in os.walk(os.path.join(root, "issue")):
        for name in names:
            file = os.path.relpath(os.path.join(folder, name), root)
            z.write(os.path.join(root, file), file)
            z.writestr(os.path.join("__MACOSX", os.path.dirname(file), "._" + name), b"\0\5\26\7")
PY
mkdir -p "$work/drop/loose" "$site/plain"
cp "$work/drop/issue/data/vork.dat" "$work/drop/files/vork.cfg" "$work/drop/loose/"
cp -r "$bundle/." "$site/plain/"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done

export NODE_PATH=$here/node_modules
timeout 420 node "$here/read-issue.mjs" "http://127.0.0.1:$port/" "$native" "$work/drop" "$work" | tee "$work/web.log" ||
  fail "the browser reader"
grep -q '^web: ok' "$work/web.log" || fail "the browser reader"

# A phone by touch alone, in both browsers; then, with the server stopped, each opens the
# issue again from what its service worker kept.
for browser in chromium firefox; do
  start=$SECONDS
  timeout 180 node "$here/read-by-touch.mjs" "$browser" "http://127.0.0.1:$port/" "$site" "$work/touch-$browser" first |
    tee -a "$work/web.log" || fail "the browser reader by touch in $browser"
  echo "figure: $browser-touch-run-s $((SECONDS - start))"
done
kill "$server"
wait "$server" 2>/dev/null || true
server=
for browser in chromium firefox; do
  timeout 120 node "$here/read-by-touch.mjs" "$browser" "http://127.0.0.1:$port/" "$site" "$work/touch-$browser" offline |
    tee -a "$work/web.log" || fail "the browser reader offline in $browser"
done
for browser in chromium firefox; do
  grep -q "^touch $browser first: ok" "$work/web.log" && grep -q "^touch $browser offline: ok" "$work/web.log" ||
    fail "the browser reader by touch or offline in $browser"
done

# Sizes as the page is sent: every file the demo fetched, gzipped.
gz() { gzip -9 -c "$1" | wc -c; }
total=0
while IFS= read -r f; do
  [ -f "$site/$f" ] && total=$((total + $(gz "$site/$f")))
done < <(sed -n 's/^fetched: //p' "$work/web.log")
echo "figure: wasm-gzip-bytes $(gz "$site/vork.wasm")"
echo "figure: demo-download-gzip-bytes $total"
echo "web e2e: ok"
