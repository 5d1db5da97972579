#!/usr/bin/env bash
# DLLs planted beside the programs of the users' and the testers' zips: nothing of them
# may run in the programs. Here under Wine scripts/windows-side.sh runs it after its check;
# on a Windows runner the workflow runs it as a step of its own:
#
#   tests/scripts/planted-dlls.sh --bits 64|32 [--reports DIR]
#
# It unpacks both zips of build/release (or those packed into build/winNN) into folders of
# their own and puts the test DLL tests/platform/planted-dll.dll beside each program under
# the names of the system DLLs that a desktop program on Windows 10 and 11 loads from
# outside the known DLLs. When a process loads it, the DLL leaves a marker beside itself
# that says whether the process's DLL search still took that folder then. Then pelmora.exe
# saves and loads a slot through its window (user_save_load_test), and pelmora-check.exe
# --yes --read-only runs on the desktop and must say in its report that it restricted the
# search to the system folder. On Windows any marker fails.
#
# Under Wine, which takes its own DLL before one beside a program, Wine is told for those
# names to prefer the one beside the program, as Windows' search does for a DLL that is not
# a known one. Two kinds of marker are Wine's own there, and listed with their reason:
#   - the search was not restricted yet: Wine's own DLLs resolve their imports, and user32
#     loads some DLLs by name, as the process starts, before the program's first line (Wine
#     ignores the images' dependent-load flags, which cover these on Windows). A first start
#     of each program (pelmora-check.exe with a wrong argument, which ends right after its
#     start-up; pelmora.exe for a few seconds) finds those names, and Wine keeps its own
#     DLLs for them in the runs that follow: the test DLL has none of their functions, and
#     Wine's DLLs would stop at the first call.
#   - the search was restricted: a Wine DLL loaded it by name through its delayed imports,
#     which Wine 8 does not restrict (the programs themselves load no DLL by name).
# A marker of the second kind in pelmora.exe is what shows there that it restricted the
# search: without one, the step fails.
#
# On Windows the save and load runs only on a throw-away desktop (PELMORA_THROWAWAY_DESKTOP=1,
# which the workflow sets; user_save_load_test skips elsewhere, counted as skipped); the
# read-only check moves nothing and runs everywhere. Ends with "N skipped" and "N passed, N
# failed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1
source tests/scripts/counts.sh
source scripts/lib/unpacked-zip.sh

bits=64
reports=""
usage="usage: $0 --bits 64|32 [--reports DIR]"
while (($#)); do
  case $1 in
    --bits) [[ ${2:-} == @(64|32) ]] || { echo "$usage" >&2; exit 2; }; bits=$2; shift 2 ;;
    --reports) reports=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
build=build/win$bits

case "$(uname -s)" in
  MINGW*|MSYS*|CYGWIN*) on_windows=true ;;
  *) on_windows=false ;;
esac
if $on_windows; then
  windows_path() { cygpath -aw "$1"; }
  run_program() {  # run_program LIMIT PROGRAM ARGUMENTS...
    local limit=$1; shift
    timeout --kill-after=15 "$limit" "$@"
  }
else
  if [ "$bits" = 32 ]; then
    echo "error: the 32-bit programs run on Windows only; Wine here runs the 64-bit ones" >&2
    exit 2
  fi
  source scripts/lib/wine-env.sh
  pelmora_stop_started_at_exit
  # A fresh Wine server: a stand-in desktop that an earlier step killed leaves its folder
  # view's class behind, which Wine would hand out dead.
  pelmora_fresh_wineserver || exit 1
  wine_overrides=$WINEDLLOVERRIDES
  windows_path() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }
  run_program() {
    local limit=$1; shift
    timeout --kill-after=15 "$limit" "$pelmora_wine" "$@"
  }
fi
reports=${reports:-build/planted-dlls-$bits}
mkdir -p "$reports"
throwaway=false
{ ! $on_windows || [ "${PELMORA_THROWAWAY_DESKTOP:-}" = 1 ]; } && throwaway=true

# The names that a desktop program on Windows 10 and 11 loads from outside the known DLLs.
# msimg32.dll too, which is no known DLL either: under Wine the common controls load it by
# name once the window draws, after the program's first line.
names=(version.dll uxtheme.dll dwmapi.dll CRYPTBASE.dll CRYPTSP.dll propsys.dll userenv.dll profapi.dll
       apphelp.dll oleacc.dll clbcatq.dll TextInputFramework.dll msimg32.dll)
planted_dll=$build/tests/platform/planted-dll.dll
top="$(dirname "$reports")/planted dlls $(basename "$reports")"
program_folder=$top/pelmora
check_folder=$top/check
log=$reports/planted-dlls.log
: >"$log"

zip_of() {  # zip_of KIND: the newest zip of that kind (win64, check-win64, ...)
  ls -t build/release/Pelmora-*-"$1".zip "$build"/Pelmora-*-"$1".zip 2>/dev/null |
    grep -E "/Pelmora-[0-9.]+-$1\.zip$" | head -n 1
}
unpack() {  # unpack ZIP FOLDER
  rm -rf "$2"
  mkdir -p "$2"
  pelmora_unzip "$1" "$2"
}
# The test DLL under every name, and the file whose finding tells it that the search still
# takes its folder.
plant() {  # plant FOLDER
  local name
  for name in "${names[@]}" pelmora-planted-probe.dll; do cp "$planted_dll" "$1/$name" || return 1; done
}
# Each marker's lines, as "NAME<tab>SEARCH<tab>HOW<tab>PROGRAM"; then removes the markers.
take_markers() {  # take_markers FOLDER
  local marker name
  for marker in "$1"/*.loaded; do
    [ -f "$marker" ] || continue
    name=$(basename "$marker" .loaded)
    tr -d '\r' <"$marker" | sed "s|^|$name\t|"
    rm -f "$marker"
  done
}

# Every marker seen, as "FOLDER|NAME<tab>SEARCH<tab>HOW<tab>PROGRAM".
seen=()
collect() {  # collect FOLDER: takes its markers into seen; prints the names
  local line
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    seen+=("$1|$line")
    cut -f1 <<<"$line"
  done < <(take_markers "$1")
}

# Under Wine: the names that Wine is told to prefer the planted DLL for, less those that
# Wine's own DLLs pull in before a program's first line.
wine_own=()
wine_prefers() {  # wine_prefers NAME...: WINEDLLOVERRIDES with the planted DLL preferred for these
  local list="" name
  for name in "$@"; do list+="${list:+,}$(tr '[:upper:]' '[:lower:]' <<<"${name%.dll}")"; done
  export WINEDLLOVERRIDES="$wine_overrides${list:+;$list=n,b}"
}
preferred_names() {
  local name
  for name in "${names[@]}"; do
    printf '%s\n' "${wine_own[@]}" | grep -qxF "$name" || echo "$name"
  done
}
# Starts the program, one start at a time, until a start brings no new name that was loaded
# with the search not restricted yet: before the program's first line.
wine_probe() {  # wine_probe FOLDER PROGRAM-AND-ARGUMENTS...
  local folder=$1 attempt before new name
  shift
  for attempt in $(seq "${#names[@]}"); do
    mapfile -t preferred < <(preferred_names)
    wine_prefers "${preferred[@]}"
    before=${#seen[@]}
    run_program 8 "$@" >>"$log" 2>&1 </dev/null
    collect "$folder" >/dev/null
    new=0
    for marker in "${seen[@]:$before}"; do
      IFS=$'\t' read -r name search _ <<<"${marker#*|}"
      [ "$search" = unrestricted ] || continue
      printf '%s\n' "${wine_own[@]}" | grep -qxF "$name" && continue
      wine_own+=("$name")
      new=$((new + 1))
    done
    ((new > 0)) || return 0
  done
}

# --- the zips, unpacked, with the DLL beside each program ---
users_zip=$(zip_of "win$bits") || true
check_zip=$(zip_of "check-win$bits") || true
if [ ! -f "$planted_dll" ]; then
  pelmora_fail "planted DLLs: no $planted_dll (built with the test programs)"
  pelmora_counts_summary; exit
fi
if [ -z "$users_zip" ] || [ -z "$check_zip" ]; then
  pelmora_fail "planted DLLs: no Pelmora-<version>-win$bits.zip and -check-win$bits.zip in build/release or $build"
  pelmora_counts_summary; exit
fi
rm -rf "$top"
if unpack "$users_zip" "$program_folder" && unpack "$check_zip" "$check_folder" &&
   plant "$program_folder" && plant "$check_folder"; then
  echo "planted beside pelmora.exe and pelmora-check.exe: ${names[*]}"
else
  pelmora_fail "planted DLLs: the zips could not be unpacked and the DLL put beside their programs"
  pelmora_counts_summary; exit
fi

if ! $on_windows; then
  # pelmora-check.exe with a wrong argument ends right after its start-up; pelmora.exe runs
  # for a few seconds with its window.
  wine_probe "$check_folder" "$check_folder/pelmora-check.exe" --no-such-option
  wine_probe "$program_folder" "$program_folder/pelmora.exe"
  mapfile -t preferred < <(preferred_names)
  wine_prefers "${preferred[@]}"
  echo "pulled in by Wine's own DLLs before a program's first line (Windows' dependent-load flags cover them;" \
       "Wine ignores those): ${wine_own[*]:-none}"
  echo "Wine prefers the planted DLL beside the program for the rest: ${preferred[*]}"
fi

# --- a slot saved and loaded through pelmora.exe's window ---
save_load_log=$reports/planted-save-and-load.log
run_program 900 "$build/tests/package/user_save_load_test.exe" "$(windows_path "$program_folder")" \
  >"$save_load_log" 2>&1 </dev/null
code=$?
if $throwaway && [ "$code" = 0 ] && grep -q '^\[  SKIPPED \]' "$save_load_log"; then
  tail -n 20 "$save_load_log"
  pelmora_fail "planted DLLs: save and load through the window skipped where it must run"
else
  pelmora_judge_gtest "planted DLLs: save and load through the window" "$save_load_log" "$code"
fi

# --- pelmora-check.exe --read-only on the desktop ---
check_report=$reports/planted-check.txt
standin_pid=""
if ! $on_windows; then
  "$pelmora_wine" "$build/tools/standin-desktop/standin-desktop.exe" >"$reports/planted-standin.log" 2>&1 </dev/null &
  standin_pid=$!
fi
for _ in $(seq 30); do
  rm -f "$check_report"
  run_program 660 "$check_folder/pelmora-check.exe" --yes --read-only --report "$(windows_path "$check_report")" \
    >>"$log" 2>&1 </dev/null
  code=$?
  # Exit code 2: no desktop (yet); the stand-in may still be starting.
  [ "$code" = 2 ] && [ -n "$standin_pid" ] && kill -0 "$standin_pid" 2>/dev/null || break
  sleep 1
done
if [ -n "$standin_pid" ]; then
  kill "$standin_pid" 2>/dev/null
  wait "$standin_pid" 2>/dev/null
fi
# The check says how it restricted the search: every Windows the tests run on, and Wine, has
# SetDefaultDllDirectories.
if [ "$code" = 0 ] && [ -f "$check_report" ] && ! grep -q '^FAIL' "$check_report" &&
   grep -aq '^info modules DLL search: the system folder only' "$check_report"; then
  pelmora_pass "planted DLLs: pelmora-check.exe --read-only"
  grep -a '^info modules' "$check_report" | tr -d '\r'
else
  [ -f "$check_report" ] && tr -d '\r' <"$check_report"
  pelmora_fail "planted DLLs: pelmora-check.exe --read-only (exit code $code)"
fi

# --- the markers ---
# On Windows any marker fails. Under Wine two kinds are Wine's own: a DLL loaded with the
# search not restricted yet, before the program's first line (its DLLs resolve their
# imports, and user32 loads some DLLs by name, as the process starts); and one that Wine's
# DLLs loaded by name after the restriction, by their delayed imports, which Wine 8 does not
# restrict (the programs load no DLL by name). What shows there that the program restricted
# the search: for pelmora-check.exe its report's modules line (above), for pelmora.exe a
# marker of the second kind, a later load that met the search restricted.
for folder in "$program_folder" "$check_folder"; do
  program=pelmora.exe
  [ "$folder" = "$check_folder" ] && program=pelmora-check.exe
  collect "$folder" >/dev/null
  found=()
  wines=()
  restricted_seen=false
  for marker in "${seen[@]}"; do
    [ "${marker%%|*}" = "$folder" ] || continue
    IFS=$'\t' read -r name search how loader <<<"${marker#*|}"
    if $on_windows; then
      found+=("$name: $search $how into $loader")
    elif [ "$search" = unrestricted ]; then
      wines+=("Wine's own: $name into $program ($how), before its first line restricted the search")
    else
      restricted_seen=true
      wines+=("Wine's own: $name into $program ($how), by a Wine DLL's delayed import after the restriction")
    fi
  done
  ((${#wines[@]})) && printf '%s\n' "${wines[@]}" | sort | uniq -c | sed 's/^ *\([0-9]*\) \(.*\)/\2, loads: \1/'
  if ((${#found[@]})); then
    printf '  loaded: %s\n' "${found[@]}" | sort | uniq -c
    pelmora_fail "planted DLLs: ${#found[@]} loads into the processes of $program's folder"
  elif ! $on_windows && [ "$program" = pelmora.exe ] && ! $restricted_seen; then
    pelmora_fail "planted DLLs: no load into pelmora.exe met the search restricted: nothing shows that it restricted it"
  else
    pelmora_pass "planted DLLs: none loaded into $program but Wine's own"
  fi
done

pelmora_counts_summary
