#!/usr/bin/env bash
# Makes the release from the commit that is checked out, in build/release: the users'
# zips Pelmora-<version>-win64.zip and -win32.zip, the testers' Pelmora-<version>-check-
# win64.zip and -check-win32.zip, each program beside them under a name that says which zip
# holds it (Pelmora-<version>-win64-pelmora.exe, Pelmora-<version>-check-win64-pelmora-
# check.exe, and so on), BUILDINFO (the toolchain that built them: scripts/lib/buildinfo.sh)
# and SHA256SUMS of those nine files. The version is the archived commit's.
#
# Builds each target twice, from two clean copies of the commit in two different folders,
# and fails unless both builds give byte-identical programs and each passes the import
# check. Each program is finished (scripts/lib/pe-finish.py: its PE checksum, its length a
# multiple of 8); then each build's files are packed by the one packer of every zip
# (scripts/lib/pack.sh: zips whose bytes depend on the files alone), and the two builds'
# zips must be byte-identical too. Anyone who builds the same tag with the toolchain that
# BUILDINFO names gets the same sums (docs/releasing.md).
#
# The release made here is unsigned: it is what the tests take. scripts/sign-release.sh
# signs such a folder's programs, verifies them and packs the signed ones.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/deps.sh
source scripts/lib/pack.sh
source scripts/lib/buildinfo.sh
pelmora_ensure_deps
root=$PWD
python=/usr/bin/python3

commit=$(git rev-parse HEAD)
# Every file in the zips carries the commit's time.
epoch=$(git log -1 --format=%ct "$commit")
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: changes that are not committed stay out of the release, which is built from $commit"
fi

out=$root/build/release
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# Two clean trees of the commit, at paths of different depth and length.
trees=("$work/one/pelmora" "$work/second-build/sources/pelmora-$commit")
for tree in "${trees[@]}"; do
  mkdir -p "$tree"
  git archive --format=tar "$commit" | tar -x -C "$tree"
done
# The version of the tree that is built, not of the working tree's files.
version=$(cmake -P "${trees[0]}/scripts/lib/version.cmake")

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
    "$python" scripts/lib/pe-finish.py "$first" "$second"
    cmp "$first" "$second"
    echo "$preset: both builds give the same $exe, SHA-256 $(sha256sum "$first" | cut -d' ' -f1)"
    scripts/check-imports.sh "$first"
  done
  for kind in "$preset:program:pelmora.exe" "check-$preset:check:pelmora-check.exe"; do
    IFS=: read -r name component exe <<<"$kind"
    zip=Pelmora-$version-$name.zip
    for tree in "${trees[@]}"; do
      pelmora_pack "$tree/build/$preset" "$component" "$tree/build/$preset/$zip" "$epoch"
    done
    if ! cmp "${trees[0]}/build/$preset/$zip" "${trees[1]}/build/$preset/$zip"; then
      echo "error: the two builds' $zip differ" >&2
      exit 1
    fi
    echo "$preset: both builds give the same $zip"
    cp "${trees[0]}/build/$preset/$zip" "$out/"
    cp "${trees[0]}/build/$preset/$exe" "$out/Pelmora-$version-$name-$exe"
    # The packer finishes its own copy: the zip's program is the one beside it.
    if ! cmp "$out/Pelmora-$version-$name-$exe" <(unzip -p "$out/$zip" "$exe"); then
      echo "error: $zip does not hold the finished $exe" >&2
      exit 1
    fi
  done
done

pelmora_buildinfo "$commit" "$version" >"$out/BUILDINFO"
cd "$out"
LC_ALL=C ls -- *.zip *.exe BUILDINFO | LC_ALL=C sort | xargs sha256sum -- >SHA256SUMS
echo
echo "Release of $commit:"
while read -r sum name; do
  echo "  $out/$name"
  echo "    SHA-256 $sum"
done <SHA256SUMS
echo "Sums: $out/SHA256SUMS (unsigned; scripts/sign-release.sh signs)"
