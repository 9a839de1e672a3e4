#!/usr/bin/env bash
# Makes the Debian package with cpack and checks it: its dependencies name the package of
# every library the programs link and are met by this system's packages; dpkg installs it
# into a scratch root (whose package database knows just those packages of the system),
# the installed vork and vorktool run on the installed demo issue, and dpkg removes it
# again without leaving a file behind.
# Usage: deb_package.sh <build dir>
set -euo pipefail

build=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/vork-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/vork_*.deb)
echo "package: $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

# Every library the programs link comes from a package the package depends on.
names=$(echo "$depends" | tr ',|' '\n\n' | awk '{ print $1 }' | sort -u)
dpkg-deb -x "$deb" "$work/unpacked"
for program in vork vorktool; do
  binary=$work/unpacked/usr/bin/$program
  for soname in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    lib=$(ldd "$binary" | awk -v n="$soname" '$1 == n { print $3 }')
    # dpkg's database can be mid-change while another program installs packages beside
    # this test: ask again before calling the answer wrong.
    for _ in 1 2 3 4 5; do
      owner=$(dpkg -S "$lib" 2>/dev/null || dpkg -S "$(realpath "$lib")" 2>/dev/null || true)
      owner=$(echo "$owner" | head -n 1)
      owner=${owner%%:*}
      [ -n "$owner" ] && echo "$names" | grep -qxF "$owner" && break
      sleep 1
    done
    if [ -z "$owner" ]; then
      fail "$program links $soname ($lib), which no package owns"
    elif ! echo "$names" | grep -qxF "$owner"; then
      fail "$program links $soname of $owner, which Depends does not name"
    fi
  done
done

# A scratch root whose database holds this system's entries of the packages named.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$root/var/log"
touch "$root/var/lib/dpkg/available"
for name in $names; do
  dpkg-query -s "$name" 2>/dev/null || true
  echo
done >"$root/var/lib/dpkg/status"
for name in $names; do
  for list in /var/lib/dpkg/info/"$name".list /var/lib/dpkg/info/"$name":*.list; do
    [ -f "$list" ] && cp "$list" "$root/var/lib/dpkg/info/"
  done
done
as_user=()
[ "$(id -u)" -eq 0 ] || as_user=(--force-not-root)
dpkg_root() { dpkg --root="$root" --log=/dev/null "${as_user[@]}" "$@"; }

# No --force-depends: dpkg itself checks every dependency against those entries.
dpkg_root -i "$deb" >"$work/dpkg-install.log" 2>&1 || fail "dpkg could not install it: $(cat "$work/dpkg-install.log")"
status=$(dpkg_root -s vork 2>/dev/null | sed -n 's/^Status: //p')
[ "$status" = "install ok installed" ] || fail "after installing, dpkg says: $status"
for program in vork vorktool; do
  "$root/usr/bin/$program" --version | grep -qx "$program $(dpkg-deb -f "$deb" Version)" ||
    fail "installed $program --version"
done
"$root/usr/bin/vorktool" check "$root/usr/share/vork/demo-issue" >"$work/check.log" ||
  fail "vorktool check on the installed demo: $(cat "$work/check.log")"
tail -1 "$work/check.log"
[ -f "$root/usr/share/applications/vork.desktop" ] || fail "no desktop entry installed"
[ -f "$root/usr/share/man/man1/vork.1.gz" ] || fail "no manual page installed"
# Debian's own checker: no error and no warning.
lintian_user=()
[ "$(id -u)" -eq 0 ] && lintian_user=(--allow-root)
lintian "${lintian_user[@]}" --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"

dpkg_root -r vork >"$work/dpkg-remove.log" 2>&1 || fail "dpkg could not remove it: $(cat "$work/dpkg-remove.log")"
dpkg_root -s vork >/dev/null 2>&1 && fail "still installed after removal"
left=$(find "$root" -path "$root/var" -prune -o \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "files left after removal: $left"

[ "$failed" -eq 0 ] || exit 1
echo "Debian package: ok"
