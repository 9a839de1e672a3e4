#!/usr/bin/env bash
# The format reference as a reader meets it: every section-5 page renders with man -l
# without a warning (man-db's groff and mandoc's lint both), has its HTML twin, and
# man -k vork finds every page once they are in a manual tree; vork(1) points to them all.
# Usage: format_pages.sh <build dir>
set -euo pipefail

build=$(realpath "$1")
pages=$build/packaging/man
work=$(mktemp -d "${TMPDIR:-/tmp}/vork-format-pages.$$.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

shopt -s nullglob
sources=("$pages"/*.5)
[ ${#sources[@]} -ge 7 ] || fail "only ${#sources[@]} section-5 pages in $pages"
mkdir -p "$work/man/man1" "$work/man/man5"
for file in "${sources[@]}"; do
  page=$(basename "$file")
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$file" 2>&1 >"$work/out.txt")
  [ -z "$warnings" ] || fail "$page: man -l warns: $warnings"
  grep -q "^NAME" "$work/out.txt" || fail "$page does not read as a manual page"
  grep -q "@VERSION@\|@DATE@" "$file" && fail "$page keeps a placeholder"
  lint=$(mandoc -Tlint -W warning "$file" 2>&1 || true)
  [ -z "$lint" ] || fail "$page: mandoc -Tlint: $lint"
  [ -s "$build/packaging/man-html/$page.html" ] || fail "no HTML for $page"
  cp "$file" "$work/man/man5/"
done
cp "$pages"/*.1 "$work/man/man1/"
mandb -q "$work/man" >/dev/null 2>&1 || true
found=$(MANPATH=$work/man man -k vork 2>/dev/null | awk '{ print $1 $2 }' | sort)
for file in "${sources[@]}" "$pages"/vork.1 "$pages"/vorktool.1; do
  page=$(basename "$file")
  want="${page%.*}(${page##*.})"
  echo "$found" | grep -qxF "$want" || fail "man -k vork does not find $want (found: $(echo $found))"
  case $page in
    *.5) grep -qF "${page%.*} (5)" <(LC_ALL=C MANWIDTH=200 man -l "$pages/vork.1" 2>/dev/null | sed 's/\x08.//g') ||
         grep -qF "${page%.*}(5)" <(LC_ALL=C MANWIDTH=200 man -l "$pages/vork.1" 2>/dev/null | sed 's/\x08.//g') ||
         fail "vork(1) does not point to ${page%.*}(5)" ;;
  esac
done
# The HTML pages link to each other and have a contents page.
grep -qF '<a href="vork-3vs.5.html">' "$build/packaging/man-html/vork.cfg.5.html" || fail "vork.cfg(5) in HTML does not link to vork-3vs(5)"
for file in "${sources[@]}"; do
  grep -qF "href=\"$(basename "$file").html\"" "$build/packaging/man-html/index.html" || fail "the contents page lacks $(basename "$file")"
done
[ "$failed" -eq 0 ] || exit 1
echo "format pages: ${#sources[@]} pages render cleanly and are found"
