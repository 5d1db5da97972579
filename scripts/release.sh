#!/usr/bin/env bash
# Makes the release zips, Pelmora-<version>-win64.zip and -win32.zip, and the testers'
# Pelmora-<version>-check-win64.zip and -check-win32.zip, from the commit that is checked
# out: builds each target twice, from two clean copies of the commit in two different
# folders, fails unless both builds give byte-identical pelmora.exe and pelmora-check.exe
# files and unless each passes the import check, then packs the first build's with CPack.
# Prints the zips' paths and SHA-256 sums and writes the sums to SHA256SUMS beside them,
# in build/release.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/deps.sh
pelmora_ensure_deps
root=$PWD

commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: changes that are not committed stay out of the release, which is built from $commit"
fi

out=$root/build/release
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-release.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Two clean trees of the commit, at paths of different depth and length.
trees=("$work/one/pelmora" "$work/second-build/sources/pelmora-$commit")
for tree in "${trees[@]}"; do
  mkdir -p "$tree"
  git archive --format=tar "$commit" | tar -x -C "$tree"
done

jobs=$(nproc)
for preset in win64 win32; do
  for tree in "${trees[@]}"; do
    echo "Building $preset in $tree ..."
    log="$work/$preset.$(basename "$tree").log"
    if ! (cd "$tree" && cmake --preset "$preset" -DPELMORA_WERROR=ON &&
          cmake --build --preset "$preset" -j "$jobs" --target pelmora pelmora-check) >"$log" 2>&1; then
      tail -n 40 "$log"
      echo "error: the $preset build in $tree failed" >&2
      exit 1
    fi
  done
  for exe in pelmora.exe pelmora-check.exe; do
    first=${trees[0]}/build/$preset/$exe
    second=${trees[1]}/build/$preset/$exe
    if ! cmp "$first" "$second"; then
      echo "error: the two $preset builds of $exe differ" >&2
      exit 1
    fi
    echo "$preset: both builds give the same $exe, SHA-256 $(sha256sum "$first" | cut -d' ' -f1)"
    scripts/check-imports.sh "$first"
  done
  (cd "${trees[0]}/build/$preset" && cpack -G ZIP >"$work/$preset.cpack.log" 2>&1 &&
     cpack -G ZIP --config CPackCheckConfig.cmake >>"$work/$preset.cpack.log" 2>&1) ||
    { cat "$work/$preset.cpack.log"; exit 1; }
  cp "${trees[0]}/build/$preset"/Pelmora-*-"$preset".zip "$out/"
done

cd "$out"
sha256sum -- *.zip >SHA256SUMS
echo
echo "Release of $commit:"
while read -r sum name; do
  echo "  $out/$name"
  echo "    SHA-256 $sum"
done <SHA256SUMS
echo "Sums: $out/SHA256SUMS"
