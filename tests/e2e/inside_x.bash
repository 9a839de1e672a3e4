# Helpers of the part of an end-to-end script that runs under X, which gets
# <path of vork> <work folder> and sources this first:
#   source "$E2E_DIR/inside_x.bash" "$@"
# Findings go to $work/x.fail (note) and $work/stages (stage) for the script outside.
vork=$1
work=$2

note() { echo "$*" >>"$work/x.fail"; }
stage() { echo "stage: $*" >>"$work/stages"; }
# The first visible window whose name matches, waiting up to TENTHS tenths of a second while
# vork ($pid) runs; empty when none came.
find_window() {  # pattern tenths
  local w=""
  for _ in $(seq 1 "$2"); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$w"
}
# As find_window, into $win; when none came, notes it and stops vork: 1.
wait_window() {  # pattern tenths what
  win=$(find_window "$1" "$2")
  [ -n "$win" ] && return 0
  note "$3 did not appear"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 1
}
shot() { import -window "$win" "$work/$1.png" 2>/dev/null || note "$1: no screenshot"; }
# Types one key into the window; then waits SECONDS (none by default: the callers wait for
# what the screen shows instead).
key() { xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key --clearmodifiers "$1"; sleep "${2:-0}"; }
now_ms() { date +%s%3N; }
# Runs CONDITION (a command) a tenth of a second apart until it holds, for up to TENTHS
# tenths of a second and while vork runs; 1 when it never held.
await() {  # tenths condition...
  local until=$(($(now_ms) + $1 * 100))
  shift
  while :; do
    "$@" && return 0
    [ "$(now_ms)" -lt "$until" ] && kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}
# Takes screenshots NAME until CONDITION holds for the last one, as await does; the one
# before stays as NAME-before, for settled.
await_shot() {  # name tenths condition...
  local name=$1 tenths=$2
  shift 2
  await "$tenths" shot_then "$name" "$@"
}
shot_then() {
  local name=$1 ext=${SHOT_EXT:-png}
  shift
  [ -f "$work/$name.$ext" ] && mv -f "$work/$name.$ext" "$work/$name-before.$ext"
  shot "$name"
  "$@"
}
# The last two screenshots NAME are equal: the picture stands still (a fade has ended).
settled() { [ -f "$work/$1-before.${SHOT_EXT:-png}" ] && same_shot "$1" "$1-before"; }
differs() { ! same_shot "$1" "$2"; }
same_shot() {
  if [ "${SHOT_EXT:-png}" = png ]; then same_png "$1" "$2"; else cmp -s "$work/$1.$SHOT_EXT" "$work/$2.$SHOT_EXT"; fi
}
# Normalised RMSE between a region of a screenshot and a region of a reference picture.
rmse() {  # shot geometry reference reference-geometry
  convert "$work/$1.png" -crop "$2" +repage "$work/a.png"
  convert "$3" -crop "$4" +repage "$work/b.png"
  compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a < b) }'; }
same_png() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = 0 ]; }
# The splash picture in the middle of the screen, waited for up to ten seconds.
splash_shown() {  # reference
  await 100 splash_on_screen "$1" || note "splash not shown (difference $splash_difference)"
}
splash_on_screen() {  # reference
  import -window root "$work/root.png" 2>/dev/null || return 1
  local sw sh rw rh
  read -r sw sh < <(identify -format '%w %h' "$1")
  read -r rw rh < <(identify -format '%w %h' "$work/root.png")
  splash_difference=$(rmse root "${sw}x${sh}+$(((rw - sw) / 2))+$(((rh - sh) / 2))" "$1" "${sw}x${sh}+0+0")
  below "$splash_difference" 0.08
}
# Waits up to TENTHS tenths of a second for vork to end, stops it if it does not, and
# leaves its exit code in $work/x.rc.
await_exit() {  # tenths what
  for _ in $(seq 1 "$1"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then note "vork did not end $2"; kill "$pid"; fi
  wait "$pid"
  echo $? >"$work/x.rc"
}
