#!/usr/bin/env bash
# Peak resident memory (the kernel's high-water mark, as /usr/bin/time reports it) of
# vorktool check on an aliased container: one LZRW3 block of about 94 MB of text that 20
# directory entries (all articles of vork.cfg) point at, as a hostile data file may have
# it. With a baseline build dir, the same run of its vorktool beside it.
# Usage: check_memory.sh <build dir> [<baseline build dir>]
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d "$build/check-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/issue/data"

# Words of a few letters, the text an article holds: LZRW3 packs it to about 40 %.
awk 'BEGIN { srand(1); for (i = 0; i < 300; i++) { w = ""; n = 2 + int(rand() * 7);
       for (j = 0; j < n; j++) w = w sprintf("%c", 97 + int(rand() * 10)); word[i] = w }
     size = 0; line = "";
     while (size < 94 * 1024 * 1024) { w = word[int(rand() * 300)] " "; line = line w; size += length(w);
       if (length(line) > 4000) { printf "%s", line; line = "" } }
     printf "%s", line }' >"$work/src/big.aua"
"$build/tools/vorktool" pack "$work/one.dat" "$work/src" >/dev/null
python3 - "$work/one.dat" "$work/issue/data/vork.dat" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
directory = struct.unpack("<i", data[8:12])[0]
entry = data[directory:directory + 16]
names = b"".join(entry + ("a%d.aua" % i).encode().ljust(64, b"\0") for i in range(20))
open(sys.argv[2], "wb").write(b"CRDATA00" + struct.pack("<ii", directory, 20) + data[16:directory] + names)
PY
{ printf 'topic t Topic\n'; for i in $(seq 0 19); do printf 't a%d.aua Title %d\n' "$i" "$i"; done; } >"$work/issue/vork.cfg"
entry_mb=$(stat -c %s "$work/src/big.aua" | awk '{ printf "%.0f", $1 / 1048576 }')

peak() {  # build dir
  /usr/bin/time -f '%M' -o "$work/rss" "$1/tools/vorktool" check "$work/issue" >/dev/null 2>&1 || true
  tail -1 "$work/rss" | awk '{ printf "%.0f", $1 / 1024 }'
}
now=$(peak "$build")
echo "vorktool check, 20 entries on one ${entry_mb} MB block: peak resident ${now} MB ($(awk -v a="$now" -v b="$entry_mb" 'BEGIN { printf "%.1f", a / b }') x the entry)"
if [ -n "${2:-}" ]; then
  before=$(peak "$(realpath "$2")")
  echo "baseline: peak resident ${before} MB; this build takes $(awk -v a="$now" -v b="$before" 'BEGIN { printf "%.2f", a / b }') x the baseline"
fi
