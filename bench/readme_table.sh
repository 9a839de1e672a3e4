#!/usr/bin/env bash
# Runs everything behind the README's benchmark table in one go, so that each figure has its
# baseline from the same run: the medians of every Google Benchmark program, the rasterizer's
# two programs alternated with those of a baseline build (an earlier tree), then processor
# time and peak memory under Xvfb, each beside SDL's OpenGL renderer and the baseline build.
# Pin it to the cores to measure on, e.g. taskset -c 0,1.
# Usage: readme_table.sh <build dir> [<baseline build dir>]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
new=$(realpath "$1")
old=${2:+$(realpath "$2")}

medians() {
  "$@" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ { sub(/_median$/, "", $1); printf "  %-44s %10s %s\n", $1, $2, $3 }'
}

for b in pixels data text screens budget audio; do
  echo "bench_$b"
  medians "$new/bench/bench_$b"
done
for round in 1 2; do
  for b in scene engine3d; do
    echo "bench_$b, round $round"
    medians "$new/bench/bench_$b"
    if [ -n "$old" ]; then
      echo "bench_$b, baseline, round $round"
      medians "$old/bench/bench_$b"
    fi
  done
done

bash "$here/idle_cpu.sh" "$new/vork" "$new"
bash "$here/present_cpu.sh" "$new/vork" "$new" SDL_RENDER_DRIVER=opengl
echo "peak memory"
bash "$here/peak_memory.sh" "$new/vork" "$new" SDL_RENDER_DRIVER=opengl
if [ -n "$old" ]; then
  echo "peak memory, baseline"
  bash "$here/peak_memory.sh" "$old/vork" "$old"
fi
