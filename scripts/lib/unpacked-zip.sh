# The release zip as a user meets it: one top folder with the program, the manual and the
# licence, unpacked into a folder whose name holds a space and ソ (0x83 0x5C in code page
# 932), then saved into slot 1 through the window. Sourced by the test scripts.
#
#   pelmora_unpacked_zip_run PRESET RUNNER [TEST-PRESET]: packs PRESET's users' zip,
#   unpacks it into "build/unpacked zip/PRESET/ソフト 置き場" and runs the unpacked_zip_test
#   of TEST-PRESET (PRESET's own by default) with RUNNER (the script that runs that
#   build's programs under Wine).
#
#   pelmora_unpacked_save_load_run PRESET RUNNER [TEST-PRESET]: runs the
#   user_save_load_test of TEST-PRESET (PRESET's own by default) with RUNNER on the
#   program that pelmora_unpacked_zip_run unpacked for PRESET: its save and load through
#   the window, against the stand-in desktop.
#
#   pelmora_users_zip_holds ZIP FOLDER: whether ZIP, unpacked into FOLDER, holds one top
#   folder with the program, the manual and the licence and nothing else, the texts with
#   the byte-order mark and line ends that Notepad needs; says what is wrong when not. The Windows side (scripts/windows-side.sh) checks its
#   zips with it too.
pelmora_users_zip_holds() {
  local name top found
  name=$(basename "$1" .zip)
  top="$2/$name"
  found=$(cd "$2" && find . -mindepth 1 | sort | tr '\n' ' ')
  if [ "$found" != "./$name ./$name/LICENSE.txt ./$name/manual-ja.txt ./$name/pelmora.exe " ]; then
    echo "unexpected zip contents: $found"; return 1
  fi
  # Notepad on Windows XP needs the byte-order mark and CR LF line ends.
  if [ "$(head -c 3 "$top/manual-ja.txt" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
     grep -q $'[^\r]$' "$top/manual-ja.txt" || grep -q $'[^\r]$' "$top/LICENSE.txt"; then
    echo "the manual needs a byte-order mark, and both texts CR LF line ends"; return 1
  fi
}

pelmora_unpacked_zip_run() {
  local preset=$1 runner=$2 test_preset=${3:-$1}
  local zip top folder="build/unpacked zip/$preset/ソフト 置き場"
  # Only the users' zip: a testers' check zip of an earlier build stays out of the way.
  rm -f "build/$preset"/Pelmora-*.zip
  cmake --build --preset "$preset" --target package || return 1
  zip=$(ls "build/$preset"/Pelmora-*-"$preset".zip) || return 1
  rm -rf "build/unpacked zip/$preset"
  mkdir -p "$folder"
  unzip -q "$zip" -d "$folder" || return 1
  top="$folder/$(basename "$zip" .zip)"
  pelmora_users_zip_holds "$zip" "$folder" || return 1
  "$runner" "build/$test_preset/tests/package/unpacked_zip_test.exe" "$PWD/$top"
}

pelmora_unpacked_save_load_run() {
  local preset=$1 runner=$2 test_preset=${3:-$1} top
  top=$(ls -d "build/unpacked zip/$preset/ソフト 置き場"/Pelmora-*-"$preset" 2>/dev/null | head -n 1)
  [ -n "$top" ] || { echo "no unpacked $preset zip: pelmora_unpacked_zip_run $preset comes first"; return 1; }
  "$runner" "build/$test_preset/tests/package/user_save_load_test.exe" "$PWD/$top"
}
