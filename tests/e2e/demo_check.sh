#!/usr/bin/env bash
# The bundled demo issue passes its own check with nothing to say: no error and no
# warning, every lint of vorktool check included.
# Usage: demo_check.sh <path of vork> <build dir>
set -euo pipefail
build=$(realpath "$2")
out=$("$build/tools/vorktool" check "$build/demo-issue") || { echo "$out"; echo "FAIL: errors"; exit 1; }
echo "$out"
[ "$(echo "$out" | tail -1)" = "0 error(s), 0 warning(s)" ] || { echo "FAIL: the demo is not clean"; exit 1; }
