#!/usr/bin/env bash
# Whether a pushed tag makes a release, for the workflow's release jobs:
#
#   scripts/release-tag.sh TAG [FOLDER]
#
# A release is made from the tag v<version> only, the version as src/platform/Version.h
# has it (read by cmake/Version.cmake, as the build reads it); any other tag fails, saying
# so. With FOLDER (the build's release folder, build/release), also that it holds exactly
# that version's users' and testers' zips, the four programs named after them, BUILDINFO
# and SHA256SUMS, and that SHA256SUMS holds the right sums of those nine files.
# Prints the version; otherwise exit code 1 and, on standard error, a line that says why.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
if (($# < 1 || $# > 2)); then
  echo "usage: $0 TAG [FOLDER]" >&2
  exit 2
fi
tag=$1
version=$(cmake -P scripts/lib/version.cmake) || { echo "error: no version in src/platform/Version.h" >&2; exit 1; }
if [[ ! $tag =~ ^v[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "error: the tag \"$tag\" makes no release: releases come from a tag v<version>, and src/platform/Version.h says $version (v$version)" >&2
  exit 1
fi
if [ "$tag" != "v$version" ]; then
  echo "error: the tag \"$tag\" does not match src/platform/Version.h, which says $version: tag v$version, or change the version first" >&2
  exit 1
fi
if (($# == 2)); then
  folder=$2
  expected="BUILDINFO Pelmora-$version-check-win32-pelmora-check.exe Pelmora-$version-check-win32.zip"
  expected+=" Pelmora-$version-check-win64-pelmora-check.exe Pelmora-$version-check-win64.zip"
  expected+=" Pelmora-$version-win32-pelmora.exe Pelmora-$version-win32.zip"
  expected+=" Pelmora-$version-win64-pelmora.exe Pelmora-$version-win64.zip SHA256SUMS"
  found=$(cd "$folder" 2>/dev/null && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$found" != "$expected" ]; then
    echo "error: $folder holds \"$found\", not the release of $version: \"$expected\"" >&2
    exit 1
  fi
  if ! (cd "$folder" && sha256sum --quiet -c SHA256SUMS) || [ "$(wc -l <"$folder/SHA256SUMS")" != 9 ]; then
    echo "error: $folder/SHA256SUMS does not hold the right sums of the four zips, the four programs and BUILDINFO" >&2
    exit 1
  fi
fi
echo "$version"
