#!/usr/bin/env bash
# Installs the build into a temporary prefix, lists what landed and checks it: the file
# list, the desktop entry, the icons, the manual pages, the demo issue; then runs the
# installed vork from an empty folder under Xvfb: it must open the installed demo issue and
# give its windows the icon; and a launcher must list the desktop entry with the icon.
# Usage: install_tree.sh <build dir>
set -euo pipefail

build=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/vork-install-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
landed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
# The browser bundle lands only where scripts/build-web made it; it is checked by use below.
# So does the package checker's note about the faces it carries.
bundle_landed=$(echo "$landed" | grep -e '^share/vork/web/' -e '^share/lintian/overrides/vork$' |
  grep -v '^share/vork/web/man/' || true)
landed=$(echo "$landed" | grep -vxF -f <(echo "${bundle_landed:-/}"))
echo "installed under $prefix:"
echo "$landed" | sed 's/^/  /'

expected="bin/vork
bin/vorktool
share/applications/vork.desktop
share/doc/vork/README.md
share/doc/vork/changelog.gz
share/doc/vork/copyright
share/metainfo/org.example.vork.metainfo.xml"
for size in 16 24 32 48 64 128 256; do expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/vork.png"; done
expected+="
share/man/man1/vork.1.gz
share/man/man1/vorktool.1.gz"
for page in vork.cfg vork-aua vork-3vs vork-outro vork-textscreen vork-dosfnt vork-clkfont; do
  expected+=$'\n'"share/man/man5/$page.5.gz"$'\n'"share/vork/web/man/$page.5.html"
done
expected+="
share/vork/web/man/index.html
share/vork/web/man/vork.1.html
share/vork/web/man/vorktool.1.html
share/vork/demo-issue/data/vork.dat
share/vork/demo-issue/vork.cfg"
expected=$(echo "$expected" | sort)
if [ "$landed" != "$expected" ]; then
  fail "the installed files differ from the expected ones"
  diff <(echo "$expected") <(echo "$landed") || true
fi

desktop-file-validate "$prefix/share/applications/vork.desktop" || fail "desktop entry does not validate"
# --no-net: the screenshots' addresses are checked for their form, not fetched.
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.vork.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "AppStream metadata does not validate: $(cat "$work/appstream.log")"
grep -qx 'Exec=vork --issue=%f' "$prefix/share/applications/vork.desktop" || fail "desktop entry's Exec"
for size in 16 24 32 48 64 128 256; do
  got=$(identify -format '%m %wx%h %[channels]' "$prefix/share/icons/hicolor/${size}x${size}/apps/vork.png")
  [ "$got" = "PNG ${size}x${size} srgba" ] || fail "icon ${size}: $got"
done
for page in vork vorktool; do
  file=$prefix/share/man/man1/$page.1.gz
  warnings=$(gzip -dc "$file" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  LC_ALL=C MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "$page.1 does not read as a manual page"
done
"$prefix/bin/vork" --version | grep -q '^vork [0-9]' || fail "installed vork --version"
"$prefix/bin/vorktool" check "$prefix/share/vork/demo-issue" >"$work/check.log" || fail "vorktool check: $(cat "$work/check.log")"
# vorktool web takes the installed bundle; without one it says how to get it.
bundle_source=$(sed -n 's/^VORK_WEB_BUNDLE:PATH=//p' "$build/CMakeCache.txt")
if [ -f "$bundle_source/vork.wasm" ]; then
  [ -f "$prefix/share/vork/web/vork.wasm" ] || fail "the browser bundle of $bundle_source was not installed"
  "$prefix/bin/vorktool" web "$prefix/share/vork/demo-issue" "$work/site" >"$work/web.log" 2>&1 ||
    fail "the installed vorktool web: $(cat "$work/web.log")"
  [ -f "$work/site/vork.wasm" ] && [ -f "$work/site/issue/data/vork.dat" ] || fail "the installed vorktool web wrote no site"
  echo "  vorktool web published the demo with the installed bundle"
else
  [ -z "$bundle_landed" ] || fail "a browser bundle landed with none built: $bundle_landed"
  if "$prefix/bin/vorktool" web "$prefix/share/vork/demo-issue" "$work/site" >"$work/web.log" 2>&1 ||
    ! grep -q "no reader bundle found" "$work/web.log"; then
    fail "vorktool web without a bundle: $(cat "$work/web.log")"
  fi
  echo "  no browser bundle built ($bundle_source): vorktool web says so"
fi

# No issue here and none for this user or the system: the installed demo issue opens.
mkdir -p "$work/empty" "$work/data-home" "$work/data-dirs" "$work/config"
cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
prefix=$1
work=$2
out=$work/x.result
find_window() {
  for _ in $(seq 1 300); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return; }
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
}
icon_of() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | head -1; }
cd "$work/empty"
unset SDL_VIDEODRIVER
SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$work/data-home XDG_DATA_DIRS=$work/data-dirs XDG_CONFIG_HOME=$work/config \
  "$prefix/bin/vork" --windowed 2>"$work/vork.err" &
pid=$!
dialog=$(find_window '^Vork Config$')
echo "cwd $(readlink "/proc/$pid/cwd")" >>"$out"
if [ -n "$dialog" ]; then
  echo "dialog $(icon_of "$dialog")" >>"$out"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key --clearmodifiers Return
  main=$(find_window '^Vork$')
  [ -n "$main" ] && echo "main $(icon_of "$main")" >>"$out"
fi
kill "$pid" 2>/dev/null
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER
timeout 120 "$(dirname "$(realpath "$0")")/../e2e/with-xvfb" 1024x768x24 bash "$work/inside-x.sh" "$prefix" "$work" || fail "the run under Xvfb failed"
result=$(cat "$work/x.result" 2>/dev/null || true)
echo "$result" | sed "s/^/  under Xvfb: /"
echo "$result" | grep -qx "cwd $prefix/share/vork/demo-issue" || fail "did not open the installed demo: $result $(cat "$work/vork.err")"
echo "$result" | grep -qx 'dialog Icon (64 x 64)' || fail "setup dialog without the icon: $result"
echo "$result" | grep -qx 'main Icon (64 x 64)' || fail "main window without the icon: $result"

# A real launcher (rofi) finds the installed desktop entry and shows it with the icon (the
# system's hicolor theme index, from hicolor-icon-theme, makes the folder a theme).
# With VORK_E2E_SHOTS=DIR its window is kept as DIR/desktop-entry.png (the README's picture).
# The icon's label with its V (opaque, so the row's colour does not matter) must be
# somewhere in the window.
convert "$prefix/share/icons/hicolor/64x64/apps/vork.png" -crop 40x26+12+31 +repage \
  -background white -flatten "$work/icon.png"
cat >"$work/launcher.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
prefix=$1
work=$2
# How far the closest spot of the launcher's window is from the icon (RMSE).
icon_distance() {
  compare -metric RMSE -subimage-search "$work/launcher.png" "$work/icon.png" null: 2>&1 |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' | head -1
}
XDG_DATA_DIRS=$prefix/share:/usr/share XDG_DATA_HOME=$work/data-home XDG_CONFIG_HOME=$work/config \
  XDG_CACHE_HOME=$work/cache rofi -show drun -show-icons -filter vork \
  -theme-str 'window {width: 360px;} listview {lines: 1;} element-icon {size: 64px;}' &
pid=$!
w=""
for _ in $(seq 1 100); do
  w=$(xdotool search --onlyvisible --class rofi 2>/dev/null | head -1 || true)
  [ -n "$w" ] && break
  sleep 0.1
done
# The icon is loaded after the window is shown: shots until it is there, for up to 10 s.
if [ -n "$w" ]; then
  for _ in $(seq 1 50); do
    import -window "$w" "$work/launcher.png" 2>/dev/null || continue
    d=$(icon_distance)
    echo "$d" >"$work/icon.distance"
    awk -v d="$d" 'BEGIN { exit !(d != "" && d < 0.12) }' && break
    sleep 0.1
  done
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER
timeout 60 "$(dirname "$(realpath "$0")")/../e2e/with-xvfb" 800x600x24 bash "$work/launcher.sh" "$prefix" "$work" || fail "the run under Xvfb failed"
if [ -f "$work/launcher.png" ]; then
  d=$(cat "$work/icon.distance" 2>/dev/null || true)
  echo "  launcher: the closest spot to the icon differs by ${d:-?}"
  awk -v d="$d" 'BEGIN { exit !(d != "" && d < 0.12) }' || fail "the launcher does not show the icon"
  [ -z "${VORK_E2E_SHOTS:-}" ] || { mkdir -p "$VORK_E2E_SHOTS" && cp "$work/launcher.png" "$VORK_E2E_SHOTS/desktop-entry.png"; }
else
  fail "the launcher showed no window"
fi

[ "$failed" -eq 0 ] || exit 1
echo "install tree: ok"
