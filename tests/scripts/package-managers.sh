#!/usr/bin/env bash
# What the readme promises of winget and Scoop, tried on a hosted Windows runner's
# throw-away desktop (.github/workflows/package-managers.yml runs it in Git's bash, after
# bringing winget up to date): this version's and the next version's users' zips are
# served on localhost, the manifests filled with those addresses
# (scripts/lib/package-manifests.py), and then
#
#   winget  winget validate of both; local manifests enabled; winget install --manifest of
#           this version; a save into slot 7 through the installed program's window
#           (packaged_slot_test); winget upgrade --manifest to the next version, whose
#           program must replace the old one while the slot stays as it was; the slot
#           listed and loaded by the new program (with the desktop's own arrangement off);
#           winget uninstall, after which Data with the slot must still be there; then
#           what winget left on the user's PATH, reported (winget-cli #6160).
#   Scoop   Scoop installed for the job (-RunAsAdmin: the runner's shell is an
#           administrator's); scoop install of the served pelmora.json; Data must be a
#           junction into scoop\persist\pelmora; a save through it; the next version's
#           pelmora.json served at the same address, scoop update pelmora; the slot listed
#           and loaded; scoop uninstall pelmora, after which persist\pelmora\Data with the
#           slot must still be there.
#
#   tests/scripts/package-managers.sh --release DIR --next DIR --build DIR --reports DIR
#
# --release and --next hold the users' zips of both bitnesses and their SHA256SUMS;
# --build the win64 build's test programs. Windows only, and only where
# PELMORA_THROWAWAY_DESKTOP=1 (the load moves the desktop's icons). Ends with "N skipped"
# and "N passed, N failed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1
source tests/scripts/counts.sh
source scripts/lib/repository.sh

release="" next="" build="" reports=""
while (($#)); do
  case $1 in
    --release) release=$2; shift 2 ;;
    --next) next=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --reports) reports=$2; shift 2 ;;
    *) echo "usage: $0 --release DIR --next DIR --build DIR --reports DIR" >&2; exit 2 ;;
  esac
done
[ -n "$release" ] && [ -n "$next" ] && [ -n "$build" ] && [ -n "$reports" ] ||
  { echo "usage: $0 --release DIR --next DIR --build DIR --reports DIR" >&2; exit 2; }
case "$(uname -s)" in
  MINGW* | MSYS*) ;;
  *) echo "error: winget and Scoop run on Windows only (.github/workflows/package-managers.yml)" >&2; exit 2 ;;
esac
[ "${PELMORA_THROWAWAY_DESKTOP:-}" = 1 ] ||
  { echo "error: the load moves the desktop's icons: set PELMORA_THROWAWAY_DESKTOP=1 on a throw-away desktop" >&2; exit 2; }

mkdir -p "$reports"
reports=$(cd "$reports" && pwd)
work=$PWD/build/package-managers
rm -rf "$work" && mkdir -p "$work/served/this" "$work/served/next" "$work/served/scoop"
python=python
port=8765
base="http://localhost:$port"
slot_program=$build/tests/package/packaged_slot_test.exe
arrangement_off=$build/tests/package/with_arrangement_off.exe

win() { cygpath -aw "$1"; }
ps() { powershell -NoProfile -ExecutionPolicy Bypass -Command "$1"; }
version_in() { ls "$1" | sed -n -E 's/^Pelmora-([0-9]+\.[0-9]+\.[0-9]+)-win64\.zip$/\1/p'; }
program_of() {  # program_of ZIP: the zip's pelmora.exe, into a file beside the reports
  "$python" -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("pelmora.exe"))' \
    "$(win "$1")" >"$2"
}
# A test program's run of one of packaged_slot_test's two tests, judged.
slot_test() {  # slot_test NAME LOG FILTER FOLDER [through the arrangement switch]
  local name=$1 log=$2 filter=$3 folder=$4 command=("$(win "$slot_program")")
  [ "${5:-}" = off ] && command=("$(win "$arrangement_off")" 300 "${command[@]}")
  GTEST_FILTER=$filter timeout 600 "${command[@]}" "$(win "$folder")" >"$log" 2>&1
  pelmora_judge_gtest "$name" "$log" $?
}

this_version=$(version_in "$release")
next_version=$(version_in "$next")
echo "this version: $this_version, the next: $next_version"
[ -n "$this_version" ] && [ -n "$next_version" ] ||
  { pelmora_fail "the users' zips of both versions ($release, $next)"; pelmora_counts_summary; exit 1; }
cp "$release"/Pelmora-*-win64.zip "$release"/Pelmora-*-win32.zip "$work/served/this/"
cp "$next"/Pelmora-*-win64.zip "$next"/Pelmora-*-win32.zip "$work/served/next/"
for side in this next; do
  (cd "$work/served/$side" && sha256sum -- *.zip >SHA256SUMS)
  "$python" scripts/lib/package-manifests.py "$(win "$work/served/$side")" "$(pelmora_repository)" \
    "$(win "$work/manifests-$side")" "$base/$side" >/dev/null ||
    { pelmora_fail "the $side version's manifests"; pelmora_counts_summary; exit 1; }
done
program_of "$work/served/next/Pelmora-$next_version-win64.zip" "$work/next-pelmora.exe"

"$python" -m http.server "$port" --bind 127.0.0.1 --directory "$(win "$work/served")" >"$reports/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
for _ in $(seq 30); do curl -fs "$base/this/SHA256SUMS" >/dev/null && break; sleep 1; done

# --- winget ---
winget --version | tee "$reports/winget-version.txt"
pelmora_pass "winget $(tr -d '\r' <"$reports/winget-version.txt")"
for side in this next; do
  if winget validate --manifest "$(win "$work/manifests-$side/winget")" >"$reports/winget-validate-$side.log" 2>&1; then
    pelmora_pass "winget validate, the $side version's manifests"
  else
    cat "$reports/winget-validate-$side.log"; pelmora_fail "winget validate, the $side version's manifests"
  fi
done
winget settings --enable LocalManifestFiles >"$reports/winget-settings.log" 2>&1
agree=(--accept-package-agreements --accept-source-agreements --disable-interactivity)
packages=$(cygpath -u "$LOCALAPPDATA")/Microsoft/WinGet/Packages
if winget install --manifest "$(win "$work/manifests-this/winget")" "${agree[@]}" >"$reports/winget-install.log" 2>&1; then
  pelmora_pass "winget install --manifest, $this_version"
else
  cat "$reports/winget-install.log"; pelmora_fail "winget install --manifest, $this_version"
fi
installed=$(ls -d "$packages"/Pelmora.Pelmora_* 2>/dev/null | head -n 1)
if [ -z "$installed" ] || [ ! -f "$installed/pelmora.exe" ]; then
  pelmora_fail "no pelmora.exe in $packages/Pelmora.Pelmora_*"
else
  echo "installed into $installed"
  slot_test "winget: a save through the installed program's window" "$reports/winget-save.log" \
    'PackagedProgram.Saves*' "$installed"
  cp "$installed/Data/zt007.ztd" "$work/slot-before" 2>/dev/null
  if winget upgrade --manifest "$(win "$work/manifests-next/winget")" "${agree[@]}" >"$reports/winget-upgrade.log" 2>&1; then
    pelmora_pass "winget upgrade --manifest, $next_version"
  else
    cat "$reports/winget-upgrade.log"; pelmora_fail "winget upgrade --manifest, $next_version"
  fi
  if ! cmp -s "$work/next-pelmora.exe" "$installed/pelmora.exe"; then
    pelmora_fail "winget upgrade: pelmora.exe is not the next version's"
  elif ! cmp -s "$work/slot-before" "$installed/Data/zt007.ztd"; then
    pelmora_fail "winget upgrade: the slot file did not stay as it was"
  else
    pelmora_pass "winget upgrade: the next version's program, the slot kept"
  fi
  slot_test "winget: the slot listed and loaded after the upgrade" "$reports/winget-load.log" \
    'PackagedProgram.Lists*' "$installed" off
  if winget uninstall --id Pelmora.Pelmora --exact "${agree[@]}" >"$reports/winget-uninstall.log" 2>&1; then
    pelmora_pass "winget uninstall"
  else
    cat "$reports/winget-uninstall.log"; pelmora_fail "winget uninstall"
  fi
  if [ -e "$installed/pelmora.exe" ]; then
    pelmora_fail "winget uninstall left pelmora.exe"
  elif ! cmp -s "$work/slot-before" "$installed/Data/zt007.ztd"; then
    pelmora_fail "winget uninstall did not keep Data with the slot"
  else
    pelmora_pass "winget uninstall: the program gone, Data with the slot kept in $installed"
  fi
  # What the readme says of the user's PATH after an uninstall that keeps Data.
  {
    echo "the package folder: $(win "$installed")"
    reg query 'HKCU\Environment' //v Path
  } >"$reports/winget-path-after-uninstall.txt" 2>&1
  if grep -qiF "$(win "$installed")" "$reports/winget-path-after-uninstall.txt"; then
    echo "winget left the package folder on the user's PATH (winget-cli #6160)"
  else
    echo "winget took the package folder off the user's PATH"
  fi | tee -a "$reports/winget-path-after-uninstall.txt"
  pelmora_pass "winget: the user's PATH after the uninstall, reported (winget-path-after-uninstall.txt)"
  rm -rf "$installed"
fi

# --- Scoop ---
cp "$work/manifests-this/scoop/pelmora.json" "$work/served/scoop/pelmora.json"
if ps "iex \"& {\$(irm get.scoop.sh)} -RunAsAdmin\"" >"$reports/scoop-setup.log" 2>&1; then
  pelmora_pass "Scoop installed for the job"
else
  cat "$reports/scoop-setup.log"; pelmora_fail "Scoop installed for the job"
fi
scoop_root=$(cygpath -u "$USERPROFILE")/scoop
# The installer puts its shims on the user's PATH for the next session; this one needs them now.
export PATH="$scoop_root/shims:$PATH"
if ps "scoop install $base/scoop/pelmora.json" >"$reports/scoop-install.log" 2>&1 &&
   [ -f "$scoop_root/apps/pelmora/current/pelmora.exe" ]; then
  pelmora_pass "scoop install, $this_version"
  current=$scoop_root/apps/pelmora/current
  persisted=$scoop_root/persist/pelmora/Data
  link=$(ps "(Get-Item -LiteralPath '$(win "$current/Data")').LinkType" 2>&1 | tr -d '\r')
  if [ "$link" = Junction ] && [ -d "$persisted" ]; then
    pelmora_pass "scoop: Data is a junction into $persisted"
  else
    pelmora_fail "scoop: Data is no junction into persist (LinkType: $link)"
  fi
  slot_test "scoop: a save through the junction" "$reports/scoop-save.log" 'PackagedProgram.Saves*' "$current"
  cp "$persisted/zt007.ztd" "$work/scoop-slot-before" 2>/dev/null
  # An app installed from an address is updated from that address.
  cp "$work/manifests-next/scoop/pelmora.json" "$work/served/scoop/pelmora.json"
  if ps "scoop update pelmora" >"$reports/scoop-update.log" 2>&1 && cmp -s "$work/next-pelmora.exe" "$current/pelmora.exe"; then
    pelmora_pass "scoop update pelmora, $next_version"
  else
    cat "$reports/scoop-update.log"; pelmora_fail "scoop update pelmora: not the next version's program"
  fi
  if cmp -s "$work/scoop-slot-before" "$persisted/zt007.ztd"; then
    pelmora_pass "scoop update: the slot kept"
  else
    pelmora_fail "scoop update: the slot did not stay as it was"
  fi
  slot_test "scoop: the slot listed and loaded after the update" "$reports/scoop-load.log" \
    'PackagedProgram.Lists*' "$current" off
  if ps "scoop uninstall pelmora" >"$reports/scoop-uninstall.log" 2>&1 && [ ! -e "$scoop_root/apps/pelmora" ] &&
     cmp -s "$work/scoop-slot-before" "$persisted/zt007.ztd"; then
    pelmora_pass "scoop uninstall pelmora: the app gone, persist\\pelmora\\Data with the slot kept"
  else
    cat "$reports/scoop-uninstall.log"; pelmora_fail "scoop uninstall pelmora: the app not gone or the slot not kept"
  fi
else
  cat "$reports/scoop-install.log"; pelmora_fail "scoop install, $this_version"
fi
# Every step must run on the runner: none may skip (scripts/may-skip.tsv lists none of these).
((pelmora_skipped == 0)) || pelmora_fail "$pelmora_skipped steps skipped on the runner, where each must run"
pelmora_counts_summary
