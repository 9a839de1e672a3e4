#!/usr/bin/env bash
# vorktool bundle windows on the Linux build, with a vork.exe named by --from (the Windows
# run under Wine is tests/e2e/windows/bundle.sh): the zip holds vork.exe, what the reader
# reads of the issue (never its source folder), README.txt with CR LF line ends and the
# licences; what is missing or wrong is refused with a message and no zip.
# Usage: bundle.sh <path of vork> <build dir>
set -euo pipefail

source "$(dirname "$(realpath "$0")")/e2e_open.bash" bundle "$@"
tool=$build/tools/vorktool

# A stand-in for the Windows program and its licences: the tool copies, it does not run it.
windows=$work/windows
mkdir -p "$windows/licenses"
{ printf 'MZ'; head -c 4000 /dev/zero; } >"$windows/vork.exe"
echo "the licence of a library" >"$windows/licenses/lib.txt"

issue="$work/My Issue"
"$tool" new "$issue" >/dev/null || fail "vorktool new"
"$tool" bundle windows "$issue" "$work/issue.zip" --from "$windows" >"$work/out.txt" 2>&1 ||
  fail "bundle: $(cat "$work/out.txt")"
unzip -Z1 "$work/issue.zip" | sort >"$work/names"
printf '%s\n' "My Issue/README.txt" "My Issue/data/vork.dat" "My Issue/licenses/lib.txt" "My Issue/vork.exe" |
  sort | diff - "$work/names" >/dev/null || fail "the zip holds: $(tr '\n' ' ' <"$work/names")"
unzip -q "$work/issue.zip" -d "$work/unpacked"
cmp -s "$work/unpacked/My Issue/vork.exe" "$windows/vork.exe" || fail "vork.exe changed"
cmp -s "$work/unpacked/My Issue/data/vork.dat" "$issue/data/vork.dat" || fail "vork.dat changed"
readme="$work/unpacked/My Issue/README.txt"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "README.txt has lines without CR LF"
grep -q "^My Issue"$'\r'"$" "$readme" || fail "README.txt does not name the issue"

# Refusals: each leaves no zip.
bad() {  # expected-status message args...
  local want=$1 message=$2
  shift 2
  rm -f "$work/bad.zip"
  set +e
  "$tool" bundle "$@" >"$work/bad.txt" 2>&1
  local got=$?
  set -e
  [ "$got" = "$want" ] || fail "bundle $*: exit $got, not $want: $(cat "$work/bad.txt")"
  grep -qF "$message" "$work/bad.txt" || fail "bundle $*: no '$message' in: $(cat "$work/bad.txt")"
  [ ! -e "$work/bad.zip" ] || fail "bundle $*: wrote a zip"
}
mkdir -p "$work/nolicences" "$work/notexe"
cp "$windows/vork.exe" "$work/nolicences/"
echo "not a program" >"$work/notexe/vork.exe"
mkdir -p "$work/broken/data"
echo "junk" >"$work/broken/data/vork.dat"
bad 2 "the one kind is 'windows'" linux "$issue" "$work/bad.zip" --from "$windows"
bad 2 "a kind, an issue folder and a zip are needed" windows "$issue"
bad 1 "no vork.exe at $work/nowhere" windows "$issue" "$work/bad.zip" --from "$work/nowhere"
bad 1 "is not a Windows program" windows "$issue" "$work/bad.zip" --from "$work/notexe"
bad 1 "no licences beside" windows "$issue" "$work/bad.zip" --from "$work/nolicences"
bad 1 "vorktool check found errors; nothing was written" windows "$work/broken" "$work/bad.zip" --from "$windows"
echo "e2e bundle: ok"
