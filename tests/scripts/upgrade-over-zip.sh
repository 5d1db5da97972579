#!/usr/bin/env bash
# Upgrading as the readme tells users to: this version's users' zip unpacked into a
# folder whose name holds a space and ソ, a save into slot 1 through the window
# (unpacked_zip_test), then the zip of the next version (a copy of the working tree with
# the version's last number one higher, scripts/lib/unpacked-zip.sh) unpacked over it.
# The next version's program and readme must have replaced the old ones, the slot file
# must be untouched, and the new program must list the slot and load it (upgrade_test),
# all against the stand-in desktop under Wine.
#
#   tests/scripts/upgrade-over-zip.sh [PRESET]    (win64 by default; its build comes first)
#
# Ends with "N skipped" and "N passed, N failed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source tests/scripts/windows-prelude.sh
source scripts/lib/unpacked-zip.sh
source scripts/lib/pack.sh
logs=build/upgrade/$preset
folder="$logs/ソフト 置き場"

upgrade() {
  local old new code
  for needed in "build/$preset/pelmora.exe" "build/$preset/tests/package/unpacked_zip_test.exe" \
                "build/$preset/tests/package/upgrade_test.exe"; do
    [ -f "$needed" ] || { pelmora_fail "$needed is missing: build the $preset preset first"; return; }
  done
  pelmora_wine_prepare || { pelmora_fail "the Wine prefix"; return; }

  old="$PWD/$logs/Pelmora-$(cmake -P scripts/lib/version.cmake)-$preset.zip"
  pelmora_pack "build/$preset" program "$old" "$(git log -1 --format=%ct)" || { pelmora_fail "this version's zip"; return; }
  echo "building the next version's program ..."
  new=$(pelmora_next_version_zip "$preset") || { pelmora_fail "the next version's zip"; return; }
  echo "this version: $old"
  echo "next version: $new"

  rm -rf "$folder"
  mkdir -p "$folder"
  unzip -q "$old" -d "$folder" && pelmora_users_zip_holds "$old" "$folder" ||
    { pelmora_fail "this version's zip unpacked"; return; }
  "$runner" "build/$preset/tests/package/unpacked_zip_test.exe" "$PWD/$folder" >"$logs/save.log" 2>&1
  code=$?
  pelmora_judge_gtest "this version saves slot 1 (unpacked_zip_test)" "$logs/save.log" $code
  [ -f "$folder/Data/zt001.ztd" ] || { pelmora_fail "no slot to carry over"; return; }
  cp "$folder/Data/zt001.ztd" "$logs/zt001.before"

  # As Explorer's "extract all" or unzip over the folder does: the zip's files replace theirs.
  unzip -o -q "$new" -d "$folder" || { pelmora_fail "the next version's zip unpacked over it"; return; }
  local found
  found=$(cd "$folder" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  if [ "$found" != "./Data ./Data/zt001.ztd ./LICENSE.txt ./pelmora.exe ./readme.txt " ]; then
    pelmora_fail "after the upgrade the folder holds: $found"
  elif ! unzip -p "$new" pelmora.exe | cmp -s - "$folder/pelmora.exe"; then
    pelmora_fail "the next version's pelmora.exe did not replace the old one"
  elif ! head -n 1 "$folder/readme.txt" | grep -q "バージョン $(basename "$new" .zip | cut -d- -f2)"; then
    pelmora_fail "the readme does not say the next version"
  elif ! cmp "$logs/zt001.before" "$folder/Data/zt001.ztd"; then
    pelmora_fail "the slot file changed in the upgrade"
  else
    pelmora_pass "the next version unpacked over it: program and readme replaced, Data kept"
  fi

  "$runner" "build/$preset/tests/package/upgrade_test.exe" "$PWD/$folder" >"$logs/load.log" 2>&1
  code=$?
  pelmora_judge_gtest "the next version lists slot 1 and loads it (upgrade_test)" "$logs/load.log" $code
}

mkdir -p "$logs"
upgrade
pelmora_counts_summary
