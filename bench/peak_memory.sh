#!/usr/bin/env bash
# Peak resident memory (the kernel's high-water mark, as /usr/bin/time reports it) of vork
# reading the whole demo issue under Xvfb: the run of tests/e2e/demo.sh, from the setup
# dialog to the end of the outro. Each name=value argument after the build dir is one
# more run with that environment, measured in the same call, e.g. SDL_RENDER_DRIVER=opengl.
# Usage: peak_memory.sh <path of vork> <build dir> [VAR=value[,VAR=value...]]...
set -euo pipefail

source "$(dirname "$(realpath "$0")")/under_x.bash"
vork=$(realpath "$1")
build=$(realpath "$2")
shift 2
work=$(mktemp -d "$build/peak-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
demo=$(dirname "$(realpath "$0")")/../tests/e2e/demo.sh

# demo.sh also starts vork headless for a check of its own; only the run on the X server counts.
cat >"$work/vork" <<WRAP
#!/usr/bin/env bash
if [ -n "\${SDL_VIDEODRIVER:-}" ]; then exec "$vork" "\$@"; fi
exec /usr/bin/time -f '%M' -a -o "$work/rss" "$vork" "\$@"
WRAP
chmod +x "$work/vork"

for run in "" "$@"; do
  rm -f "$work/rss"
  run_in_env "$run" bash "$demo" "$work/vork" "$build" >"$work/demo.out" 2>&1 ||
    { echo "peak_memory: the demo run failed (${run:-default}):" >&2; sed 's/^/  /' "$work/demo.out" >&2; exit 1; }
  awk -v what="${run:-default}" '$1 > peak { peak = $1 }
    END { printf "whole demo run, %s: peak resident %.1f MB\n", what, peak / 1024 }' "$work/rss"
done
