#!/usr/bin/env bash
# The Windows side of the tests, the same here and on a Windows runner
# (.github/workflows/windows.yml runs it in Git's bash; scripts/test.sh runs it here
# under Wine, once per system code page):
#
#   scripts/windows-side.sh --bits 64|32 [--reports DIR] [--list-only]
#
# It takes a build's files where the build left them: the test programs under
# build/win64 (or build/win32) with the list that ctest keeps of them, the users' and the
# testers' zips (build/release, or else those packed into the build folder). Steps:
#
#   test programs  every Windows test program of the build, in ctest's order, each with
#                  its time limit; its output into the reports folder. Tests written for
#                  the stand-in desktop skip on a Windows whose own shell holds the
#                  desktop, saying so; their skips are listed at the end.
#   unpacked zip   the users' zip unpacked into a folder whose name holds a space and
#                  letters outside ASCII (ソフト 置き場 on code page 932, where ソ ends in
#                  the byte 0x5C; Programmes téléchargés elsewhere, since the program takes its
#                  paths in the system code page), then unpacked_zip_test on it.
#   save and load through the window
#                  user_save_load_test on that folder: the program's save and load,
#                  clicked in its window, checked against the desktop's own folder view;
#                  on Windows only where PELMORA_THROWAWAY_DESKTOP=1 (the workflow's
#                  runners), under Wine against the stand-in desktop.
#   screenshot     pelmora.exe from that folder, its window photographed into the
#                  reports folder, then closed.
#   check          pelmora-check.exe --yes --report on a desktop that holds a few items
#                  whose names hold Japanese, accented Latin letters and an emoji. On
#                  Windows that is the runner's real desktop, served by Explorer: the
#                  items are made in the user's desktop folder and removed again, however
#                  the script ends. Here there is no Explorer: the check runs against the
#                  stand-in desktop holding icons of those names. A FAIL line fails it.
#
# --list-only writes the list of test programs (windows-tests.tsv in the build folder,
# from ctest) and stops: the workflow's build job does that before it hands the build on.
# Ends with "N passed, N failed", one count per step and per test program.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
root=$PWD
source scripts/lib/unpacked-zip.sh

bits=64
reports=""
list_only=false
while (($#)); do
  case $1 in
    --bits) bits=$2; shift 2 ;;
    --reports) reports=$2; shift 2 ;;
    --list-only) list_only=true; shift ;;
    *) echo "usage: $0 --bits 64|32 [--reports DIR] [--list-only]" >&2; exit 2 ;;
  esac
done
case $bits in
  64|32) ;;
  *) echo "error: --bits is 64 or 32" >&2; exit 2 ;;
esac
build=build/win$bits
list=$build/windows-tests.tsv

case "$(uname -s)" in
  MINGW*|MSYS*|CYGWIN*) on_windows=true ;;
  *) on_windows=false ;;
esac

if $list_only || { ! $on_windows && command -v ctest >/dev/null; }; then
  if ! ctest --test-dir "$build" --show-only=json-v1 >"$build/windows-tests.json" 2>"$build/windows-tests.err" ||
     ! cmake -DJSON="$build/windows-tests.json" -DBUILD="$build" -DOUT="$list" -P scripts/lib/windows-test-list.cmake; then
    cat "$build/windows-tests.err" >&2
    echo "error: no list of the test programs of $build" >&2
    exit 1
  fi
  $list_only && { echo "$list: $(wc -l <"$list") test programs"; exit 0; }
fi
[ -f "$list" ] || { echo "error: $list is missing (made by --list-only where ctest knows the build)" >&2; exit 1; }

if $on_windows; then
  where="Windows $(cmd //c ver 2>/dev/null | tr -d '\r' | grep -o '[0-9][0-9.]*' | head -n 1)"
  # The test programs take the build's own paths from here (tests/support/WindowsProcess.h).
  PELMORA_SOURCE_ROOT=$(cygpath -w "$root")
  export PELMORA_SOURCE_ROOT
  code_page=$(powershell -NoProfile -Command '[Console]::Out.Write([Text.Encoding]::Default.CodePage)' 2>/dev/null ||
              echo unknown)
  windows_path() { cygpath -w "$1"; }
else
  if [ "$bits" = 32 ]; then
    echo "error: the 32-bit programs run on Windows only; Wine here runs the 64-bit ones" >&2
    exit 2
  fi
  source scripts/lib/wine-env.sh
  pelmora_stop_started_at_exit
  pelmora_wine_prepare || exit 1
  code_page=$PELMORA_CODE_PAGE
  where="Wine $("$pelmora_wine" --version 2>/dev/null), $LANG"
  windows_path() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }
fi
reports=${reports:-build/windows-side-$bits-$code_page}
rm -rf "$reports"
mkdir -p "$reports"
echo "Windows side: $bits-bit programs on $where, system code page $code_page; reports in $reports"

passed=0
failed=0
failures=()
skips=()
step() { printf '\n=== %s ===\n' "$*"; }
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); failures+=("$1"); echo "FAILED: $1"; }

# GNU timeout (Git's bash brings it; Windows' own timeout.exe only waits).
gnu_timeout=false
timeout --version 2>/dev/null | grep -q coreutils && gnu_timeout=true

# Runs a Windows program to its end within limit seconds (0: no limit); the rest are the
# program and its arguments.
run_limited() {
  local limit=$1; shift
  local command=("$@")
  $on_windows || command=("$pelmora_wine" "$@")
  if [ "$limit" != 0 ] && $gnu_timeout; then
    timeout --kill-after=15 "$limit" "${command[@]}"
  else
    "${command[@]}"
  fi
}

# --- test programs ---
step "test programs ($(wc -l <"$list"))"
while IFS=$'\t' read -r name program limit arguments; do
  [ -n "$name" ] || continue
  log="$reports/$name.log"
  args=()
  [ -z "$arguments" ] || IFS=$'\t' read -r -a args <<<"$arguments"
  if [ ! -f "$build/$program" ]; then
    echo "$build/$program is missing" >"$log"
    fail "$name (no $program)"
    continue
  fi
  if run_limited "$limit" "$build/$program" "${args[@]}" >"$log" 2>&1 </dev/null; then
    pass "$name ($(grep -cE '^\[       OK \] [^ ]+ \(' "$log") passed, $(grep -cE '^\[  SKIPPED \] [^ ]+ \(' "$log") skipped)"
  else
    tail -n 40 "$log"
    fail "$name"
  fi
  # A skipped test's reason is the line gtest printed before "[  SKIPPED ]".
  while IFS= read -r line; do skips+=("$name: $line"); done < <(
    awk '/^\[  SKIPPED \] [^ ]+ \(/ { print $4 ": " reason } { if ($0 !~ /^\[/ && $0 != "") reason = $0 }' "$log" | tr -d '\r')
done <"$list"

# --- the users' zip, unpacked ---
zip_of() {  # zip_of KIND: the newest zip of that kind (win64, check-win64, ...)
  ls -t build/release/Pelmora-*-"$1".zip "$build"/Pelmora-*-"$1".zip 2>/dev/null | grep -E "/Pelmora-[0-9.]+-$1\.zip$" | head -n 1
}
unpack() {  # unpack ZIP FOLDER
  if command -v unzip >/dev/null; then
    unzip -q "$1" -d "$2"
  else
    powershell -NoProfile -Command "Expand-Archive -LiteralPath '$(windows_path "$1")' -DestinationPath '$(windows_path "$2")'"
  fi
}
# Beside the reports folder, one for each run.
unpacked="$(dirname "$reports")/unpacked zip $(basename "$reports")"
if [ "$code_page" = 932 ]; then
  unpacked="$unpacked/ソフト 置き場"
else
  unpacked="$unpacked/Programmes téléchargés"
fi
program_folder=""
unpacked_zip() {
  local zip top
  zip=$(zip_of "win$bits") || true
  [ -n "$zip" ] || { echo "no Pelmora-<version>-win$bits.zip in build/release or $build"; return 1; }
  rm -rf "$(dirname "$unpacked")"
  mkdir -p "$unpacked"
  unpack "$zip" "$unpacked" || return 1
  top="$unpacked/$(basename "$zip" .zip)"
  pelmora_users_zip_holds "$zip" "$unpacked" || return 1
  program_folder=$top
  run_limited 300 "$build/tests/package/unpacked_zip_test.exe" "$(windows_path "$top")"
}
step "unpacked zip"
if unpacked_zip >"$reports/unpacked-zip.log" 2>&1 </dev/null; then
  pass "unpacked zip"
else
  tail -n 40 "$reports/unpacked-zip.log"; fail "unpacked zip"
fi
while IFS= read -r line; do skips+=("unpacked zip: $line"); done < <(
  awk '/^\[  SKIPPED \] [^ ]+ \(/ { print $4 ": " reason } { if ($0 !~ /^\[/ && $0 != "") reason = $0 }' \
    "$reports/unpacked-zip.log" | tr -d '\r')

# --- the program's save and load through its window, on the same unpacked folder ---
# user_save_load_test: on Windows the desktop that Explorer serves, where the workflow
# says with PELMORA_THROWAWAY_DESKTOP=1 that it is a throw-away one (it skips elsewhere,
# saying why); here the stand-in desktop.
step "save and load through the window"
save_and_load_log=$reports/save-and-load.log
if [ -z "$program_folder" ]; then
  echo "no unpacked program: the step \"unpacked zip\" did not get as far as the test" | tee "$save_and_load_log"
  fail "save and load through the window"
elif run_limited 900 "$build/tests/package/user_save_load_test.exe" "$(windows_path "$program_folder")" \
       >"$save_and_load_log" 2>&1 </dev/null; then
  pass "save and load through the window ($(grep -cE '^\[       OK \] [^ ]+ \(' "$save_and_load_log") passed, $(
    grep -cE '^\[  SKIPPED \] [^ ]+ \(' "$save_and_load_log") skipped)"
else
  tail -n 60 "$save_and_load_log"
  fail "save and load through the window"
fi
# Its skip, with the reason the test printed before "[  SKIPPED ]".
mapfile -t save_and_load_skips < <(awk '/^\[  SKIPPED \] [^ ]+ \(/ { print "save and load through the window: " $4 ": " reason }
  { if ($0 !~ /^\[/ && $0 != "") reason = $0 }' "$save_and_load_log" | tr -d '\r')
skips+=("${save_and_load_skips[@]}")

# --- a screenshot of pelmora.exe's window ---
screenshot() {
  local exe=$program_folder/pelmora.exe shot=$reports/pelmora-window.png
  [ -n "$program_folder" ] || exe=$build/pelmora.exe
  if $on_windows; then
    # PowerShell starts the program, waits for its window, photographs it and closes it.
    powershell -NoProfile -ExecutionPolicy Bypass -File "$(windows_path scripts/lib/window-screenshot.ps1)" \
      -Program "$(windows_path "$exe")" -Picture "$(windows_path "$shot")"
  else
    local pid id="" shown=1
    "$pelmora_wine" "$exe" >"$reports/pelmora-window.log" 2>&1 </dev/null &
    pid=$!
    # Wine gives the window an X window of its own, named by its caption, once it shows.
    for _ in $(seq 60); do
      id=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Pelmora\":" { print $1; exit }')
      [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && break
      id=""
      sleep 0.5
    done
    if [ -n "$id" ]; then
      # The window paints itself once it is shown.
      sleep 1
      import -window "$id" "$shot" && shown=0
      echo "pelmora.exe's window, X window $id: $shot"
    else
      echo "pelmora.exe showed no window within 30 seconds"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return $shown
  fi
}
step "screenshot"
if screenshot >"$reports/screenshot.log" 2>&1 </dev/null && [ -s "$reports/pelmora-window.png" ]; then
  pass "screenshot ($reports/pelmora-window.png)"
else
  tail -n 20 "$reports/screenshot.log"; fail "screenshot"
fi

# --- the check on a desktop with names outside ASCII ---
# Japanese, accented Latin letters, an emoji (with Japanese after it): what code page 1252
# and code page 932 each cannot spell.
desktop_names=("日本語のメモ" "Café crème déjà vu" "🍣 寿司の店")
check_report=$reports/check-$bits.txt
placed=()
remove_placed() {
  local item
  for item in "${placed[@]}"; do rm -f "$item"; done
  placed=()
}
check_on_desktop() {
  local exe code name
  exe=$build/pelmora-check.exe
  if $on_windows; then
    # The runner's real desktop, as Explorer serves it.
    local desktop
    desktop=$(cygpath -u "$(powershell -NoProfile -Command '[Console]::OutputEncoding = [Text.Encoding]::UTF8; [Environment]::GetFolderPath("Desktop")' | tr -d '\r')")
    [ -d "$desktop" ] || { echo "no desktop folder ($desktop)"; return 1; }
    for name in "${desktop_names[@]}"; do
      placed+=("$desktop/$name.txt")
      printf 'Pelmora check\r\n' >"$desktop/$name.txt" || return 1
    done
    # Explorer shows new files after its change notification.
    sleep 5
    run_limited 600 "$exe" --yes --report "$(windows_path "$check_report")"
    code=$?
  else
    # Here the desktop is the stand-in's: no Explorer runs under Wine.
    echo "note: no Explorer here; the check runs against the stand-in desktop"
    local icons=$reports/check-icons.txt standin pid y=20
    : >"$icons"
    for name in "${desktop_names[@]}"; do printf '20\t%d\t%s\n' "$y" "$name.txt" >>"$icons"; y=$((y + 90)); done
    printf '120\t20\tごみ箱\n' >>"$icons"
    standin=$build/tools/standin-desktop/standin-desktop.exe
    "$pelmora_wine" "$standin" --icons "$(windows_path "$icons")" >"$reports/standin.log" 2>&1 </dev/null &
    pid=$!
    # The check says that it found no desktop (exit code 2) until the stand-in is up.
    for _ in $(seq 30); do
      run_limited 600 "$exe" --yes --report "$(windows_path "$check_report")"
      code=$?
      [ "$code" = 2 ] && kill -0 "$pid" 2>/dev/null || break
      sleep 1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  echo "exit code $code"
  [ -f "$check_report" ] || { echo "no report"; return 1; }
  if sed '1s/^\xEF\xBB\xBF//' "$check_report" | tr -d '\r' | grep '^FAIL'; then
    echo "the check reported a failure"; return 1
  fi
  [ "$code" = 0 ]
}
step "check"
trap 'remove_placed' EXIT
$on_windows || trap 'remove_placed; pelmora_stop_started' EXIT
if check_on_desktop >"$reports/check.log" 2>&1 </dev/null; then
  pass "check ($check_report)"
else
  fail "check"
fi
remove_placed
tail -n 20 "$reports/check.log"

step "summary ($bits-bit, $where, code page $code_page)"
printf '%s\n' "${skips[@]}" >"$reports/skipped.txt"
echo "${#skips[@]} tests skipped (listed in $reports/skipped.txt)"
for reason in "${skips[@]}"; do echo "skipped: $reason"; done | sort | uniq | head -n 20
for f in "${failures[@]}"; do echo "failed: $f"; done
echo "$passed passed, $failed failed"
((failed == 0))
