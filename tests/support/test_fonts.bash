# The fonts of the end-to-end scripts and benchmark scripts, as tests/support/test_fonts.h
# gives them to the C++ tests: the system's DejaVu faces under the names the reader asks for.
#   source tests/support/test_fonts.bash; copy_test_fonts DIR
copy_test_fonts() {
  local from=/usr/share/fonts/truetype/dejavu pair
  mkdir -p "$1"
  for pair in DejaVuSans.ttf:verdana.ttf DejaVuSans-Bold.ttf:verdanab.ttf \
    DejaVuSans-Oblique.ttf:verdanai.ttf DejaVuSans-BoldOblique.ttf:verdanaz.ttf \
    DejaVuSansMono.ttf:cour.ttf; do
    cp "$from/${pair%%:*}" "$1/${pair#*:}" || return 1
  done
}
