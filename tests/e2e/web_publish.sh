#!/usr/bin/env bash
# vorktool web without a browser: it publishes the demo issue with a stand-in bundle (the
# issue's files, the manifest, the page that opens it, the service worker and the web
# manifest that keep it offline and installable), refuses what it must refuse, and a check
# error stops it before anything is written.
# Usage: web_publish.sh <path of vork> <build dir>
set -euo pipefail
build=$(realpath "$2")
vorktool=$build/tools/vorktool
demo=$build/demo-issue
work=$(mktemp -d "$build/e2e-web-publish.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bundle=$work/bundle
mkdir -p "$bundle/fonts"
for f in vork.js vork.wasm vork-page.js vork-page.css vork-icon-32.png vork-icon-192.png vork-icon-512.png; do
  echo "$f" >"$bundle/$f"
done
echo '// the worker' >"$bundle/vork-sw.js"
printf '<head>\n</head>\n<body data-issue="">\n' >"$bundle/index.html"
printf 'Verdana;0;0;DejaVuSans.ttf\n' >"$bundle/fonts/fonts.txt"
echo face >"$bundle/fonts/DejaVuSans.ttf"

site=$work/site
"$vorktool" web "$demo" "$site" --bundle "$bundle" >"$work/out" || fail "publishing the demo: $(cat "$work/out")"
for f in vork.js vork.wasm vork-page.js vork-page.css fonts/fonts.txt fonts/DejaVuSans.ttf issue/vork.cfg issue/data/vork.dat; do
  [ -f "$site/$f" ] || fail "$f not published"
done
cmp -s "$demo/data/vork.dat" "$site/issue/data/vork.dat" || fail "the data file changed on the way"
grep -qxF 'data/vork.dat' "$site/issue/manifest.txt" || fail "the manifest lacks data/vork.dat"
grep -qxF 'vork.cfg' "$site/issue/manifest.txt" || fail "the manifest lacks vork.cfg"
grep -qF 'data-issue="issue/"' "$site/index.html" || fail "index.html does not open the issue"
# Only what the reader reads: the unpacked source beside the data file stays home.
src_issue=$work/with-source
cp -r "$demo" "$src_issue"
mkdir -p "$src_issue/src/articles" "$src_issue/Data"
echo "source" >"$src_issue/src/articles/welcome.aua"
echo "loose" >"$src_issue/Data/loose.txt"
"$vorktool" web "$src_issue" "$work/site2" --bundle "$bundle" >"$work/out" || fail "publishing with a source folder: $(cat "$work/out")"
[ ! -e "$work/site2/issue/src" ] || fail "the source folder was published"
grep -q '^src/' "$work/site2/issue/manifest.txt" && fail "the manifest lists the source folder"
[ -f "$work/site2/issue/Data/loose.txt" ] || fail "a loose file in Data/ was not published"
grep -qxF 'Data/loose.txt' "$work/site2/issue/manifest.txt" || fail "the manifest lacks Data/loose.txt"

# Offline and installable: the page names its worker and manifest; the worker lists every
# published file, as URLs, and a version of them all; the manifest names the issue and the
# program's icons.
grep -qF 'data-offline="sw.js"' "$site/index.html" || fail "index.html names no service worker"
grep -qF '<link rel="manifest" href="vork.webmanifest">' "$site/index.html" || fail "index.html links no manifest"
python3 - "$site" <<'PY' || fail "the service worker or the web manifest"
import json, os, re, sys
site = sys.argv[1]
text = open(os.path.join(site, "sw.js"), encoding="utf-8").read()
files = json.loads(re.search(r"self\.VORK_FILES = (\[.*?\]);", text, re.S).group(1))
version = re.search(r'self\.VORK_VERSION = "([0-9a-f]{16})";', text)
want = sorted(os.path.relpath(os.path.join(d, f), site) for d, _, fs in os.walk(site) for f in fs if f != "sw.js")
assert files == want, (files, want)
assert version and text.endswith("// the worker\n"), "no version, or not the bundle's worker"
manifest = json.load(open(os.path.join(site, "vork.webmanifest"), encoding="utf-8"))
assert manifest["name"] == "Vork: demo-issue" and manifest["start_url"] == "./", manifest
assert {i["sizes"] for i in manifest["icons"]} == {"192x192", "512x512"}, manifest["icons"]
assert all(os.path.isfile(os.path.join(site, i["src"])) for i in manifest["icons"])
PY
version() { sed -n 's/^self.VORK_VERSION = "\(.*\)";$/\1/p' "$1/sw.js"; }
first=$(version "$site")
# Publishing again over an earlier publication is fine, and the same files are the same version.
"$vorktool" web "$demo" "$site" --bundle "$bundle" >/dev/null || fail "publishing again"
[ "$(version "$site")" = "$first" ] || fail "the same files got a new version"
# A changed file is a new version; names with spaces, '#' and letters beyond ASCII are
# URLs of themselves.
changed=$work/"Mein Heft"
cp -r "$demo" "$changed"
echo "more" >>"$changed/vork.cfg"
printf 'x' >"$changed/Über #1.txt"
"$vorktool" web "$changed" "$work/changed" --bundle "$bundle" >/dev/null || fail "publishing the changed issue"
[ "$(version "$work/changed")" != "$first" ] || fail "a changed file kept the version"
grep -qF '"issue/%C3%9Cber%20%231.txt"' "$work/changed/sw.js" || fail "a name is not its URL in the worker"
grep -qF '"name": "Vork: Mein Heft"' "$work/changed/vork.webmanifest" || fail "the manifest does not name the issue"

expect() {  # exit code, then the words of the message, then the arguments
  local want=$1 words=$2
  shift 2
  set +e
  "$vorktool" web "$@" >"$work/out" 2>&1
  local rc=$?
  set -e
  [ "$rc" = "$want" ] || fail "vorktool web $* ended with $rc, not $want: $(cat "$work/out")"
  grep -qF "$words" "$work/out" || fail "vorktool web $* did not say '$words': $(cat "$work/out")"
}
mkdir -p "$work/other"
echo keep >"$work/other/notes.txt"
expect 1 "is not empty" "$demo" "$work/other" --bundle "$bundle"
[ "$(cat "$work/other/notes.txt")" = keep ] || fail "a folder that was refused was changed"
expect 1 "one inside the other" "$demo" "$demo/site" --bundle "$bundle"
expect 1 "no reader bundle" "$demo" "$work/new" --bundle "$work/other"
expect 2 "give the issue folder" "$demo"
rm "$bundle/vork-sw.js"
expect 1 "has no vork-sw.js" "$demo" "$work/no-worker" --bundle "$bundle"
echo '// the worker' >"$bundle/vork-sw.js"

# A name with a line feed would add a line of its own to the manifest ("https:" and what
# follows, fetched from another site): it is refused and nothing is written.
hostile=$work/hostile
cp -r "$demo" "$hostile"
mkdir -p "$hostile/data"
echo x >"$hostile/data/a"$'\n'"https:"
expect 1 "control character in its name" "$hostile" "$work/never" --bundle "$bundle"
[ ! -e "$work/never" ] || fail "a refused name still wrote the output folder"

# A broken issue: vorktool check's errors stop the publishing and nothing is written.
broken=$work/broken
cp -r "$demo" "$broken"
printf '<size 18>Broken article<br>\nA word <colour FF0000>red\n' >"$broken/welcome.aua"
expect 1 "vorktool check found errors" "$broken" "$work/never" --bundle "$bundle"
[ ! -e "$work/never" ] || fail "a failed check still wrote the output folder"
echo "web publish: ok"
