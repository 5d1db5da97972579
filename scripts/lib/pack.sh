# Packs a build's files into a zip as the release does. Sourced by scripts/release.sh and
# the tests of the release.
#
#   pelmora_pack BUILD-FOLDER COMPONENT ZIP EPOCH: installs the component (program: the
#   users' files; check: the testers') of BUILD-FOLDER into BUILD-FOLDER/stage-COMPONENT
#   and packs that into ZIP with scripts/lib/reproducible-zip.py, every entry with the time
#   EPOCH (seconds since 1970; the commit's time in a release).
pelmora_pack() {
  local build=$1 component=$2 zip=$3 epoch=$4 stage="$1/stage-$2"
  rm -rf "$stage"
  cmake --install "$build" --component "$component" --prefix "$stage" >/dev/null || return 1
  rm -f "$zip"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/reproducible-zip.py" "$zip" "$epoch" "$stage"
}
