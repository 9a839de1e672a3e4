#!/usr/bin/env bash
# Processor time of vork while it draws every frame, under Xvfb with the real clock, on the
# demo issue with its music (SDL's disk driver for a sound card): page turns in the viewer
# (cross-fades to the next page and back, one a second) and the outro, in a window of 1x
# and of 2x the picture. Each name=value argument after the build dir is one more run with
# that environment, in the same call, e.g. SDL_RENDER_DRIVER=opengl.
# Usage: present_cpu.sh <path of vork> <build dir> [VAR=value[,VAR=value...]]...
set -euo pipefail

bench=$(dirname "$(realpath "$0")")
source "$bench/under_x.bash"
vork=$(realpath "$1")
build=$(realpath "$2")
shift 2
work=$(mktemp -d "$build/present-cpu.XXXXXX")
trap 'rm -rf "$work"' EXIT
[ -f "$build/demo-issue/data/vork.dat" ] || { echo "demo issue not built in $build" >&2; exit 1; }
cp -r "$build/demo-issue" "$work/issue"
export XDG_CONFIG_HOME=$work/xdg HOME=$work/home
mkdir -p "$XDG_CONFIG_HOME/vork" "$HOME"
printf 'Show setup=0\nbpp=32\nwindowed=1\nsound=1\n' >"$XDG_CONFIG_HOME/vork/settings"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
vork=$1
work=$2
label=$3
source "$4"
start_vork --issue "$work/issue" --windowed || exit 1
sleep 10  # splash, title and its fades, the menu
key Return
sleep 2
before=$(cpu_ticks)
for _ in 1 2 3 4; do key Right; sleep 1; key Left; sleep 1; done
turns=$(($(cpu_ticks) - before))
key Escape
sleep 2
key Escape
sleep 1
before=$(cpu_ticks)
sleep 5
outro=$(($(cpu_ticks) - before))
kill "$pid"
wait "$pid" 2>/dev/null
awk -v t="$turns" -v o="$outro" -v hz="$(getconf CLK_TCK)" -v what="$label" 'BEGIN {
  printf "%s: page turns %.1f %% of a core, outro %.1f %%\n", what, 100 * t / hz / 8, 100 * o / hz / 5 }'
INNER
for run in "" "$@"; do
  for screen in 1024x768 1920x1080; do
    scale=$([ "$screen" = 1024x768 ] && echo 1x || echo 2x)
    run_in_env "$run" timeout 120 "$bench/../tests/e2e/with-xvfb" "${screen}x24" \
      bash "$work/inside-x.sh" "$vork" "$work" "${run:-default}, window $scale" "$bench/under_x.bash"
  done
done
