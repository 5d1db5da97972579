#!/usr/bin/env bash
# Fills the package managers' manifests from a release folder (what scripts/release.sh
# made): packaging/winget/ (winget's multi-file manifest, schema 1.28.0) and
# packaging/scoop/pelmora.json, with the release's version, its download addresses on the
# project's GitHub page (packaging/repository) and the zips' SHA-256 from SHA256SUMS.
#
#   scripts/package-manifests.sh [RELEASE-FOLDER [OUT-FOLDER]]
#
# build/release and packaging/ by default. Prints the files it wrote.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/repository.sh
release=${1:-build/release}
out=${2:-packaging}
python3 scripts/lib/package-manifests.py "$release" "$(pelmora_repository)" "$out"
find "$out/winget" "$out/scoop" -type f | LC_ALL=C sort
