#!/usr/bin/env bash
# The one packer of Pelmora's zips: the release's, the build folder's `package` and
# `check-package` targets and the tests' zips all come from here.
#
#   pelmora_pack BUILD-FOLDER COMPONENT ZIP EPOCH: installs the component (program: the
#   users' files; check: the testers') of BUILD-FOLDER into BUILD-FOLDER/stage-COMPONENT,
#   finishes its programs as the release finishes them (scripts/lib/pe-finish.py) and packs
#   the folder into ZIP with scripts/lib/reproducible-zip.py, every entry with the time
#   EPOCH (seconds since 1970; the commit's time in a release).
#
#   pelmora_repack ZIP PROGRAM OUT-ZIP EPOCH: OUT-ZIP is ZIP with its program of PROGRAM's
#   name replaced by PROGRAM (the signed one), packed the same way; fails unless ZIP holds
#   a program of that name at its root.
#
#   pelmora_test_release OUT: a release folder from the build folders (below).
#
# Run as a program, it packs: scripts/lib/pack.sh BUILD-FOLDER COMPONENT ZIP [EPOCH]
# (EPOCH: SOURCE_DATE_EPOCH, else the time of the commit checked out, else 1980).
pelmora_pack_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

pelmora_pack() {
  local build=$1 component=$2 zip=$3 epoch=$4 stage="$1/stage-$2" exe
  rm -rf "$stage"
  cmake --install "$build" --component "$component" --prefix "$stage" >/dev/null || return 1
  for exe in "$stage"/*.exe; do
    [ -f "$exe" ] || continue
    /usr/bin/python3 "$pelmora_pack_dir/pe-finish.py" "$exe" || return 1
  done
  rm -f "$zip"
  /usr/bin/python3 "$pelmora_pack_dir/reproducible-zip.py" "$zip" "$epoch" "$stage"
}

pelmora_repack() {
  local zip=$1 program=$2 out=$3 epoch=$4 stage
  stage=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-repack.XXXXXX") || return 1
  if ! /usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$stage"; then
    rm -rf "$stage"; echo "error: $zip does not unpack" >&2; return 1
  fi
  if [ ! -f "$stage/$(basename "$program")" ]; then
    rm -rf "$stage"; echo "error: $zip holds no $(basename "$program") at its root" >&2; return 1
  fi
  cp "$program" "$stage/$(basename "$program")" && rm -f "$out" &&
    /usr/bin/python3 "$pelmora_pack_dir/reproducible-zip.py" "$out" "$epoch" "$stage"
  local code=$?
  rm -rf "$stage"
  return $code
}

# pelmora_test_release OUT: a release folder as scripts/release.sh lays one out (the four
# zips, the four programs beside them, BUILDINFO, SHA256SUMS), from the build folders
# build/win64 and build/win32 as they stand (one build each, not two), for the tests of
# what follows a release.
pelmora_test_release() {
  local out=$1 root version preset name component exe zip
  root=$(cd "$pelmora_pack_dir/../.." && pwd)
  version=$(cmake -P "$root/scripts/lib/version.cmake") || return 1
  rm -rf "$out" && mkdir -p "$out" || return 1
  for preset in win64 win32; do
    [ -f "$root/build/$preset/pelmora.exe" ] && [ -f "$root/build/$preset/pelmora-check.exe" ] ||
      { echo "build/$preset is not built: build the $preset preset first"; return 1; }
    for kind in "$preset:program:pelmora.exe" "check-$preset:check:pelmora-check.exe"; do
      IFS=: read -r name component exe <<<"$kind"
      zip=Pelmora-$version-$name.zip
      pelmora_pack "$root/build/$preset" "$component" "$out/$zip" "$(git -C "$root" log -1 --format=%ct)" || return 1
      cp "$root/build/$preset/stage-$component/$exe" "$out/Pelmora-$version-$name-$exe" || return 1
    done
  done
  (source "$pelmora_pack_dir/buildinfo.sh" && cd "$root" && pelmora_buildinfo "$(git rev-parse HEAD)" "$version") >"$out/BUILDINFO" || return 1
  (cd "$out" && LC_ALL=C ls -- *.zip *.exe BUILDINFO | LC_ALL=C sort | xargs sha256sum -- >SHA256SUMS)
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  if (($# < 3 || $# > 4)); then
    echo "usage: $0 BUILD-FOLDER COMPONENT ZIP [EPOCH]" >&2
    exit 2
  fi
  epoch=${4:-${SOURCE_DATE_EPOCH:-}}
  [ -n "$epoch" ] || epoch=$(git -C "$pelmora_pack_dir" log -1 --format=%ct 2>/dev/null) || epoch=""
  pelmora_pack "$1" "$2" "$3" "${epoch:-315532800}" || exit 1
  echo "packed $3"
fi
