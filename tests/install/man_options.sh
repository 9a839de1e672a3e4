#!/usr/bin/env bash
# The manual pages name the same options and commands as the programs' --help.
# Usage: man_options.sh <vork> <vorktool> <folder of the manual sources>
set -euo pipefail

vork=$1
vorktool=$2
man=$3
failed=0

# Option names at the start of the "--help" lines that describe options.
help_options() { grep -oE '^ +-[-a-zA-Z0-9]+' | tr -d ' ' | sort -u; }
# Option names in the terms of one section of a manual source (a term line is followed
# by a line that begins with ": ").
section_terms() {
  awk -v want="$2" '
    /^## / { in_section = (substr($0, 4) == want); next }
    in_section && /^: / && prev != "" { print prev }
    { prev = $0 }' "$1"
}
code_options() { grep -oE '`-[-a-zA-Z0-9]+`' | tr -d '`' | sort -u; }

compare() {
  local what=$1 from_help=$2 from_man=$3
  if [ "$from_help" != "$from_man" ]; then
    echo "FAIL: $what differ"
    diff <(echo "$from_help") <(echo "$from_man") | sed -n 's/^</  only in --help:/p; s/^>/  only in the manual:/p'
    failed=1
  fi
}

compare "vork's options" "$("$vork" --help | help_options)" \
  "$(section_terms "$man/vork.1.md" OPTIONS | code_options)"

# vorktool: the commands of "vorktool --help", and the options of each command's usage lines.
commands=$("$vorktool" --help | sed -n '/^commands:/,/^$/p' | awk 'NF > 1 { print $1 }' | sort)
man_terms=$(section_terms "$man/vorktool.1.md" COMMANDS)
compare "vorktool's commands" "$commands" "$(echo "$man_terms" | grep -oE '^`[a-z]+`' | tr -d '`' | sort)"
for command in $commands; do
  compare "the options of 'vorktool $command'" \
    "$("$vorktool" "$command" --help | grep -E '^ *(usage: )?vorktool ' | grep -oE '[][ |]-[-a-zA-Z0-9]+' | cut -c2- | sort -u)" \
    "$(echo "$man_terms" | grep -E "^\`$command\`" | code_options)"
done

[ "$failed" -eq 0 ] || exit 1
echo "manual pages and --help agree"
