#!/usr/bin/env bash
# Fails when a C or C++ file of the tree differs from what the checked-in .clang-format
# makes of it, with the pinned clang-format (scripts/install-deps installs it), and names
# every such file.
# Usage: format.sh <source dir>
set -euo pipefail
root=$(cd "$1" && pwd)
formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "FAIL: $formatter is missing (scripts/install-deps installs it)" >&2; exit 1; }
# Each difference is reported as "FILE:LINE:COLUMN: error: code should be clang-formatted".
report=$(find "$root/src" "$root/tools" "$root/tests" "$root/bench" "$root/fuzz" -name node_modules -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
  xargs -0 -n 100 "$formatter" --style=file --dry-run --Werror 2>&1 >/dev/null || true)
differ=$(sed -n 's#^\(/[^:]*\):[0-9]*:[0-9]*: error: .*#\1#p' <<<"$report" | sort -u | sed "s#^$root/##")
if [ -n "$differ" ]; then
  echo "FAIL: $(wc -l <<<"$differ") file(s) differ from .clang-format; format them with" >&2
  echo "  (cd $root && $formatter -i $(tr '\n' ' ' <<<"$differ"))" >&2
  exit 1
fi
# Anything else the formatter said (an unreadable .clang-format, a file it could not read).
if grep -q . <<<"$report"; then
  echo "FAIL: $formatter: $report" >&2
  exit 1
fi
echo "format: ok"
