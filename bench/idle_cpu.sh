#!/usr/bin/env bash
# Processor time of vork sitting idle in the menu and in the viewer, as a fraction of the
# wall time, under Xvfb with the real clock, on the same small issue as tests/e2e/reading.sh:
# first with sound off, then with a module and its reverb playing (SDL's disk driver
# stands in for a sound card, paced like one, writing to /dev/null).
# Usage: idle_cpu.sh <path of vork> <build dir> [seconds]
set -euo pipefail

vork=$(realpath "$1")
build=$(realpath "$2")
seconds=${3:-20}
work=$(mktemp -d "$build/idle-cpu.XXXXXX")
export XDG_CONFIG_HOME=$work/xdg
trap 'rm -rf "$work"' EXIT

source "$(dirname "$(realpath "$0")")/../tests/e2e/reading_issue.bash"
make_reading_issue "$work" "$build"
# The same issue with the demo's module that has a reverb, and its effects.
cp -r "$work/issue" "$work/music-issue"
cp "$work/demo/night.mod" "$work/demo/page.wav" "$work/demo/article.wav" "$work/demo/back.wav" "$work/files/"
printf '!music file1 night.mod\n!music title1 Night\n!music reverb1 on\n!music reverb1mix -6\n!music reverb1time 1400\n' >>"$work/files/vork.cfg"
printf '!sound page page.wav\n!sound article article.wav\n!sound back back.wav\n' >>"$work/files/vork.cfg"
"$build/tools/vorktool" pack "$work/music-issue/data/vork.dat" "$work/files" >/dev/null || fail "vorktool pack"

cat >"$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
vork=$1
work=$2
seconds=$3
issue=$4
sound=$5
label=$6
source "$7"
hz=$(getconf CLK_TCK)
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v c=$((after - before)) -v hz="$hz" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%s: %.2f s of processor time in %d s = %.2f %%\n", what, c / hz, s, 100 * c / hz / s }'
}
start_vork --issue "$issue" --windowed "$sound" || exit 1
sleep 4
measure "idle menu, $label"
key Return
sleep 3
measure "idle viewer, $label"
kill "$pid"
wait "$pid" 2>/dev/null
INNER
for run in "issue --no-sound sound off" "music-issue --sound module with reverb"; do
  read -r name sound label <<<"$run"
  timeout $((seconds * 2 + 60)) xvfb-run -a -s "-screen 0 1024x768x24" \
    bash "$work/inside-x.sh" "$vork" "$work" "$seconds" "$work/$name" "$sound" "$label" \
    "$(dirname "$(realpath "$0")")/under_x.bash"
done
