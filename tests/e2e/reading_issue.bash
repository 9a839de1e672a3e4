# Builds the small test issue that tests/e2e/reading.sh reads and bench/idle_cpu.sh
# measures: grey pictures, two articles, the demo's outro scene, packed with vorktool.
# Source it, then: make_reading_issue WORK_DIR BUILD_DIR. The caller's $work folder also
# names where fail() finds vork's standard error.
# The issue lands in WORK_DIR/issue; the stored settings skip the setup dialog.

declare -F fail >/dev/null ||  # the end-to-end scripts' own (e2e_open.bash) comes first
  fail() { echo "FAIL: $*" >&2; [ -f "$work/vork.err" ] && sed 's/^/  vork: /' "$work/vork.err" >&2; exit 1; }

le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
# A grey 24-bit BMP (the reader takes a BMP whatever the name says); width * 3 must be a
# multiple of 4. Usage: grey_bmp WIDTH HEIGHT OCTAL_LEVEL FILE
grey_bmp() {
  local w=$1 h=$2 level=$3 out=$4
  local size=$((w * h * 3))
  {
    printf 'BM'
    printf "$(le32 $((54 + size)))$(le32 0)$(le32 54)$(le32 40)$(le32 "$w")$(le32 "$h")"
    printf '\x01\x00\x18\x00'
    printf "$(le32 0)$(le32 "$size")$(le32 2835)$(le32 2835)$(le32 0)$(le32 0)"
    head -c "$size" /dev/zero | tr '\0' "\\$level"
  } >"$out"
}

e2e_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$e2e_root/tests/support/test_fonts.bash"

make_reading_issue() {
  local work=$1 build=$2
  issue=$work/issue
  files=$work/files
  mkdir -p "$issue/data" "$files"
  copy_test_fonts "$issue" || fail "the DejaVu fonts are missing"

  grey_bmp 640 480 100 "$files/_full.jpg"
  grey_bmp 640 80 040 "$files/_help1.jpg"
  grey_bmp 640 80 040 "$files/_help2.jpg"
  grey_bmp 640 20 060 "$files/_topbar.jpg"
  grey_bmp 640 480 140 "$files/_help_ov.jpg"
  grey_bmp 320 240 200 "$files/splash.bmp"
  grey_bmp 640 480 300 "$files/title.bmp"
  grey_bmp 60 12 377 "$files/_clkfont.bmp"
  printf 'First page of the article <newpage> Second page, <b>other words</b> here' >"$files/first.aua"
  printf 'Another article' >"$files/second.aua"
  cat >"$files/vork.cfg" <<'CFG'
!splash file splash.bmp
!splash pause 0
!titlepic file title.bmp
!titlepic pause 1
topic news News of the day
news first.aua Reading test~one
news second.aua Second~two
topic more More
more second.aua Second again
CFG
  # The outro's scene (and the pictures its description names) come from the demo issue's
  # generator; the issue's own pictures are written over them above.
  demogen=$build/tools/demogen/demogen
  [ -x "$demogen" ] || fail "demogen not built at $demogen"
  mkdir -p "$work/demo" "$work/demo-work"
  "$demogen" "$e2e_root/demo" "$work/demo" "$work/demo-work" >/dev/null || fail "demogen"
  for f in "$work/demo"/outro.3ds "$work/demo"/outro.3vs "$work/demo"/*.jpg "$work/demo"/*.bmp; do
    [ -e "$files/$(basename "$f")" ] || cp "$f" "$files/"
  done
  printf '!outro 3ds outro.3ds\n!outro 3vs outro.3vs\n!outro border 60\n' >>"$files/vork.cfg"
  vorktool=$build/tools/vorktool
  [ -x "$vorktool" ] || fail "vorktool not built at $vorktool"
  "$vorktool" pack "$issue/data/vork.dat" "$files" >/dev/null || fail "vorktool pack"

  # Stored settings: no setup dialog.
  mkdir -p "$XDG_CONFIG_HOME/vork"
  printf 'Show setup=0\nbpp=32\nwindowed=1\nsound=0\n' >"$XDG_CONFIG_HOME/vork/settings"
}
