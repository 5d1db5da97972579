# The release zip as a user meets it: the program, the readme and the licence at the zip's
# root, unpacked into a folder whose name holds Hangul (which code page 932 cannot spell),
# a space and ソ (0x83 0x5C there), then saved into slot 1 through the window. Sourced by the test scripts.
#
#   pelmora_unpacked_zip_run PRESET RUNNER [TEST-PRESET]: packs PRESET's users' zip,
#   unpacks it into "build/unpacked zip/PRESET/한글 폴더/ソフト 置き場" and runs the unpacked_zip_test
#   of TEST-PRESET (PRESET's own by default) with RUNNER (the script that runs that
#   build's programs under Wine).
#
#   pelmora_unpacked_save_load_run PRESET RUNNER [TEST-PRESET]: runs the
#   user_save_load_test of TEST-PRESET (PRESET's own by default) with RUNNER on the
#   program that pelmora_unpacked_zip_run unpacked for PRESET: its save and load through
#   the window, against the stand-in desktop.
#
#   pelmora_unpacked_check_zip BUILD FOLDER: the testers' zip unpacked, for the check
#   (below).
#
#   pelmora_users_zip_holds ZIP FOLDER: whether ZIP, unpacked into FOLDER, holds the
#   program, the readme and the licence at its root and nothing else, the texts with the
#   byte-order mark and line ends that Notepad needs, and the readme of the zip's version;
#   says what is wrong when not. The Windows side (scripts/windows-side.sh) checks its zips
#   with it too.
pelmora_users_zip_holds() {
  local version found
  version=$(basename "$1" .zip | sed -E 's/^Pelmora-([0-9]+\.[0-9]+\.[0-9]+)-.*/\1/')
  found=$(cd "$2" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  if [ "$found" != "./LICENSE.txt ./pelmora.exe ./readme.txt " ]; then
    echo "unexpected zip contents: $found"; return 1
  fi
  # Notepad on Windows XP needs the byte-order mark and CR LF line ends.
  if [ "$(head -c 3 "$2/readme.txt" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
     grep -q $'[^\r]$' "$2/readme.txt" || grep -q $'[^\r]$' "$2/LICENSE.txt"; then
    echo "the readme needs a byte-order mark, and both texts CR LF line ends"; return 1
  fi
  # The readme's first lines name the version of the program beside it.
  if ! head -n 3 "$2/readme.txt" | grep -q "バージョン $version"$'\r'; then
    echo "the readme's first lines do not say バージョン $version:"; head -n 3 "$2/readme.txt"; return 1
  fi
}

# pelmora_unzip ZIP FOLDER: unzip where there is one, else Windows' own Expand-Archive.
pelmora_unzip() {
  if command -v unzip >/dev/null; then
    unzip -q "$1" -d "$2"
  else
    powershell -NoProfile -Command "Expand-Archive -LiteralPath '$(cygpath -aw "$1")' -DestinationPath '$(cygpath -aw "$2")'"
  fi
}

# pelmora_unpacked_check_zip BUILD FOLDER: the testers' zip of BUILD's bitness
# (Pelmora-<version>-check-win64.zip of build/win64; the newer of build/release's and
# BUILD's own), unpacked into FOLDER, made afresh; it must hold pelmora-check.exe, its readme
# and the licence at its root and nothing else. Prints the unpacked program's path, or says
# on standard error what is wrong.
pelmora_unpacked_check_zip() {
  local build=$1 folder=$2 kind zip found
  kind=check-$(basename "$build")
  zip=$(ls -t build/release/Pelmora-*-"$kind".zip "$build"/Pelmora-*-"$kind".zip 2>/dev/null |
        grep -E "/Pelmora-[0-9.]+-$kind\.zip\$" | head -n 1)
  [ -n "$zip" ] || { echo "no Pelmora-<version>-$kind.zip in build/release or $build" >&2; return 1; }
  rm -rf "$folder" && mkdir -p "$folder" || return 1
  pelmora_unzip "$zip" "$folder" >&2 || { echo "$zip does not unpack" >&2; return 1; }
  found=$(cd "$folder" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  if [ "$found" != "./LICENSE.txt ./check-readme.txt ./pelmora-check.exe " ]; then
    echo "unexpected contents of $zip: $found" >&2; return 1
  fi
  echo "the testers' check, unpacked from $zip" >&2
  echo "$folder/pelmora-check.exe"
}

pelmora_unpacked_zip_run() {
  local preset=$1 runner=$2 test_preset=${3:-$1}
  local zip folder="build/unpacked zip/$preset/한글 폴더/ソフト 置き場"
  # Only the users' zip: a testers' check zip of an earlier build stays out of the way.
  rm -f "build/$preset"/Pelmora-*.zip
  cmake --build --preset "$preset" --target package || return 1
  zip=$(ls "build/$preset"/Pelmora-*-"$preset".zip) || return 1
  rm -rf "build/unpacked zip/$preset"
  mkdir -p "$folder"
  unzip -q "$zip" -d "$folder" || return 1
  pelmora_users_zip_holds "$zip" "$folder" || return 1
  "$runner" "build/$test_preset/tests/package/unpacked_zip_test.exe" "$PWD/$folder"
}

pelmora_unpacked_save_load_run() {
  local preset=$1 runner=$2 test_preset=${3:-$1}
  local top="build/unpacked zip/$preset/한글 폴더/ソフト 置き場"
  [ -f "$top/pelmora.exe" ] || { echo "no unpacked $preset zip: pelmora_unpacked_zip_run $preset comes first"; return 1; }
  "$runner" "build/$test_preset/tests/package/user_save_load_test.exe" "$PWD/$top"
}

# A zip of PRESET's program at the version after this one, from a copy of the working tree
# whose src/platform/Version.h (and readme) say so, built and packed in
# build/upgrade/next-source; prints the zip's path. Only the program is built there, and
# packed as the release packs it (scripts/lib/pack.sh).
pelmora_next_version_zip() {
  local preset=$1 next="build/upgrade/next-source" version major minor patch
  version=$(cmake -P scripts/lib/version.cmake) || return 1
  IFS=. read -r major minor patch <<<"$version"
  local following="$major.$minor.$((patch + 1))"
  mkdir -p "$next"
  # The working tree as it is (what git tracks and what it would track), build/ aside.
  git ls-files -z --cached --others --exclude-standard | grep -zv '^build/' |
    tar --null -T - -cf - | tar -xf - -C "$next" || return 1
  sed -i -E "s/^#define PELMORA_VERSION_PATCH [0-9]+\$/#define PELMORA_VERSION_PATCH $((patch + 1))/" \
    "$next/src/platform/Version.h"
  sed -i "1s/バージョン $version/バージョン $following/" "$next/docs/readme.txt"
  (cd "$next" && cmake --preset "$preset" >"build-$preset.configure.log" 2>&1 &&
     cmake --build --preset "$preset" -j "$(nproc)" --target pelmora >"build-$preset.build.log" 2>&1) ||
    { tail -n 40 "$next"/build-"$preset".*.log >&2; return 1; }
  local zip="$PWD/$next/build/$preset/Pelmora-$following-$preset.zip"
  pelmora_pack "$next/build/$preset" program "$zip" "$(date +%s)" || return 1
  echo "$zip"
}
