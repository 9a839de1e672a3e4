# The opening that every end-to-end script shares. Source it with the script's short name
# and its own arguments (<path of vork> <build dir>):
#   source "$(dirname "$(realpath "$0")")/e2e_open.bash" NAME "$@"
# It sets vork, build and work (a scratch folder under the build folder, removed at the
# end unless VORK_E2E_KEEP=1), defines fail, run_in_x, x_result and heard, and exports
# E2E_DIR for the script that runs under X, which sources "$E2E_DIR/inside_x.bash", and
# FONTCONFIG_FILE (tests/support/fonts.conf). A
# script's own e2e_at_exit, if it defines one, runs at the end as well.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export E2E_DIR
# Text is set with the DejaVu faces only, whatever else the machine has installed: the
# frames are compared with the browser's and the Windows build's.
FONTCONFIG_FILE=$(cd "$E2E_DIR/../support" && pwd)/fonts.conf
export FONTCONFIG_FILE
vork=$(realpath "$2")
build=$(realpath "$3")
work=$(mktemp -d "$build/e2e-$1.XXXXXX")
trap 'declare -F e2e_at_exit >/dev/null && e2e_at_exit
  [ -n "${VORK_E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT

# The message, then what vork said on its standard error (less the audio driver's and
# Wine's chatter).
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/vork.err" ] && grep -v -e 'disk i/o audio' -e 'Writing to file' -e multiarch "$work/vork.err" |
    sed 's/^/  vork: /' >&2
  exit 1
}

# run_in_x SECONDS WIDTHxHEIGHTxDEPTH SCRIPT: runs SCRIPT "$vork" "$work" under an Xvfb of
# its own.
run_in_x() {
  timeout "$1" "$E2E_DIR/with-xvfb" "$2" bash "$3" "$vork" "$work" || fail "the run under Xvfb failed"
}

# What the run under X left: the stages it reached and what it noted; with "exit", also
# vork's exit code, which must be 0.
x_result() {
  [ -f "$work/stages" ] && sed 's/^/  /' "$work/stages"
  [ ! -e "$work/x.fail" ] || fail "$(cat "$work/x.fail")"
  [ "${1:-}" != exit ] || [ "$(cat "$work/x.rc" 2>/dev/null)" = 0 ] ||
    fail "vork ended with $(cat "$work/x.rc" 2>/dev/null || echo 'no exit code')"
}

# Sound recorded into a file: there, and not silent.
heard() {
  [ -s "$1" ] || fail "no sound was recorded"
  [ "$(tr -d '\000' <"$1" | head -c 4096 | wc -c)" -ge 4096 ] || fail "the sound is silent"
}
