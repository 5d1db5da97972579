#!/usr/bin/env bash
# Formats the C++ sources of the tree with clang-format and the root .clang-format.
#   scripts/format.sh           formats every file in place
#   scripts/format.sh --check   changes nothing; shows each line the formatter would
#                               change (clang-format --dry-run --Werror) and fails when
#                               there is one
# clang-format comes from Debian's packages (clang-format, version 14 on Debian 12), installed
# when it is missing; another version may lay some lines out otherwise.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/deps.sh
pelmora_ensure_packages clang-format
mode=${1:-}
case "$mode" in
  "" | --check) ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ "$mode" != --check ]; then
  clang-format -i -- "${files[@]}"
  exit 0
fi
# clang-format itself names each line it would change and fails on the first file.
if ! clang-format --dry-run --Werror -- "${files[@]}"; then
  echo "not formatted: scripts/format.sh formats them"
  exit 1
fi
echo "${#files[@]} files formatted"
