#!/usr/bin/env bash
# The package managers' manifests, as the release job fills them: a release folder (the
# one given, or one packed here from the win64 and win32 builds as scripts/release.sh
# lays one out), scripts/package-manifests.sh on it, then tests/scripts/validate-manifests.py
# (Debian's python3-jsonschema and python3-yaml) against the published schemas
# (scripts/lib/schemas.sh: PELMORA_SCHEMAS, else ../shared/schemas beside the repository,
# else downloaded at pinned commits with their sums checked; a clone without a network
# and without either folder fails, saying so): winget's 1.28.0 and Scoop's, winget's rules beyond
# its schema, and every hash against SHA256SUMS. Also that the committed manifests in
# packaging/ are those of a release of this version (the same text but the hashes), and
# that the readme and README name the project of packaging/repository.
#
#   tests/scripts/manifests-valid.sh [RELEASE-FOLDER]
#
# Ends with "N skipped" and "N passed, N failed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source scripts/lib/deps.sh
pelmora_ensure_packages python3 python3-jsonschema python3-yaml unzip || exit 1
source tests/scripts/counts.sh
source scripts/lib/pack.sh
source scripts/lib/repository.sh
source scripts/lib/schemas.sh
python=/usr/bin/python3
work=build/manifests-test
release=${1:-}

pack_release() {  # a release folder from the builds, as scripts/release.sh lays one out
  release=$work/release
  pelmora_test_release "$release"
}

mkdir -p "$work"
if ! schemas=$(pelmora_schemas "$PWD/build/schemas" 2>"$work/schemas.log"); then
  cat "$work/schemas.log"; pelmora_fail "the published schemas: $(tail -n 1 "$work/schemas.log")"
elif [ -z "$release" ] && ! pack_release >"$work/pack.log" 2>&1; then
  cat "$work/pack.log"; pelmora_fail "a release folder packed from the builds"
else
  cat "$work/schemas.log"
  [ -n "${1:-}" ] || pelmora_pass "a release folder packed from the builds: $(cd "$release" && ls *.zip | tr '\n' ' ')"
  rm -rf "$work/out"
  if ! scripts/package-manifests.sh "$release" "$work/out"; then
    pelmora_fail "scripts/package-manifests.sh"
  else
    pelmora_pass "scripts/package-manifests.sh filled the manifests"
    if "$python" tests/scripts/validate-manifests.py "$work/out" "$release" "$schemas"; then
      pelmora_pass "the manifests pass the published schemas and winget's rules, with SHA256SUMS's hashes"
    else
      pelmora_fail "the manifests' validation"
    fi
    # The committed manifests: the same files, differing at most in the sums (which depend
    # on the build that made the zips, and on the signing).
    unsummed() { sed -E 's/[0-9a-fA-F]{64}/<sha256>/g' "$1"; }
    differ=""
    for file in $(cd "$work/out" && find winget scoop -type f | LC_ALL=C sort); do
      [ -f "packaging/$file" ] && diff <(unsummed "packaging/$file") <(unsummed "$work/out/$file") >/dev/null ||
        differ="$differ $file"
    done
    extra=$(comm -13 <(cd "$work/out" && find winget scoop -type f | LC_ALL=C sort) \
                     <(cd packaging && find winget scoop -type f | LC_ALL=C sort) | tr '\n' ' ')
    if [ -n "$differ$extra" ]; then
      pelmora_fail "packaging/ is not this version's manifests (run scripts/package-manifests.sh):$differ $extra"
    else
      pelmora_pass "packaging/ holds this version's manifests"
    fi
  fi
fi
# The download of the schemas, from a copy of the schemas that stands in for the network
# (file:// addresses): each file is checked against its pinned sum, and a file that is not
# the pinned one is refused and kept out of the cache.
schemas_download() {
  local copy=$PWD/$work/schemas-source i pin file url sum
  rm -rf "$copy" "$work/schemas-cache" "$work/schemas-refused" && mkdir -p "$copy" || return 1
  cp -r "$schemas"/. "$copy/" || return 1
  for i in "${!pelmora_schemas_pins[@]}"; do
    read -r file url sum <<<"${pelmora_schemas_pins[$i]}"
    pelmora_schemas_pins[$i]="$file file://$copy/$file $sum"
  done
  pelmora_schemas_download "$work/schemas-cache" 2>"$work/schemas-download.log" &&
    pelmora_schemas_check "$work/schemas-cache" || { cat "$work/schemas-download.log"; return 1; }
  printf ' ' >>"$copy/scoop/schema.json"
  if pelmora_schemas_download "$work/schemas-refused" 2>>"$work/schemas-download.log" ||
     [ -e "$work/schemas-refused/scoop/schema.json" ] ||
     ! grep -q "is not the pinned file" "$work/schemas-download.log"; then
    echo "a changed scoop/schema.json was not refused"; return 1
  fi
}
if [ -z "${schemas:-}" ]; then
  pelmora_fail "the schemas' download (no schemas to stand in for the network)"
elif (schemas_download); then
  pelmora_pass "the schemas' download checks each file against its pinned sum and refuses a changed one"
else
  pelmora_fail "the schemas' download"
fi
# The readme's contact address and README's commands name the same project as the manifests.
page="https://github.com/$(pelmora_repository)"
if grep -q "$page/issues"$'\r' docs/readme.txt && grep -q -- "--repo $(pelmora_repository)\$" README.md &&
   grep -q "$page/releases/latest/download/pelmora.json" README.md; then
  pelmora_pass "the readme's contact address and README's commands name $page"
else
  pelmora_fail "the readme's 連絡先 or README's gh attestation / scoop lines do not name $page (packaging/repository)"
fi
pelmora_counts_summary
