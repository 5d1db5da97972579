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
#   desktop        on Windows, first: waits (at most 2 minutes) until Explorer's desktop
#                  is up (Progman, its list view, the folder view through ShellWindows:
#                  desktop_ready, which also names the window in front and its program);
#                  a session without one ends the run at once, saying so.
#                  Here the same wait against the check's stand-in desktop, before the
#                  check.
#   test programs  every Windows test program of the build, in ctest's order, each with
#                  its time limit; its output into the reports folder. Tests written for
#                  the stand-in desktop skip on a Windows whose own shell holds the
#                  desktop, saying so; their skips are listed at the end.
#   unpacked zip   the users' zip unpacked into a folder whose path the system code page
#                  cannot spell (한글 폴더/ソフト 置き場 on code page 932, where ソ also ends
#                  in the byte 0x5C; ツール/Programmes téléchargés elsewhere), then
#                  unpacked_zip_test on it.
#   save and load through the window
#                  user_save_load_test on that folder: the program's save and load,
#                  clicked in its window, checked against the desktop's own folder view;
#                  on Windows only where PELMORA_THROWAWAY_DESKTOP=1 (the workflow's
#                  runners), under Wine against the stand-in desktop.
#   long folder    the same zip unpacked into a folder so deep that the Data folder's
#                  path and the slot files' run past MAX_PATH (the program's own stays
#                  short enough for every Windows to start it), then unpacked_zip_test and
#                  user_save_load_test there.
#   drive root     the same zip unpacked into a folder that a drive letter of its own
#                  stands for (subst on Windows, a drive of the prefix under Wine), so that
#                  the program stands in a drive's root, then the same two tests.
#   linked Data    the same zip unpacked afresh, its Data a link to a folder elsewhere (a
#                  junction on Windows, as Scoop makes it; a symbolic link under Wine),
#                  then user_save_load_test there (scripts/lib/linked-data.sh).
#   screenshot     pelmora.exe from that folder, the picture that its window renders of
#                  itself, whatever stands in front of it (window_picture), checked to be
#                  the window's size, into the reports folder; then the program is closed.
#   check          pelmora-check.exe, unpacked from the testers' zip beside the users'
#                  one, --yes --report on a desktop that holds a few items
#                  whose names hold Japanese, accented Latin letters and an emoji, with
#                  the desktop's own arrangement off for its run (with_arrangement_off). On
#                  Windows that is the runner's real desktop, served by Explorer: the
#                  items are made in the user's desktop folder and removed again, however
#                  the script ends. Here there is no Explorer: the check runs against the
#                  stand-in desktop holding icons of those names. A FAIL line fails it.
#
# A test program or a step passes only when something in it ran and passed: a program
# whose every test skipped, or a step that could not run, is "skipped", and counted so.
# Where the desktop is a throw-away one (a Windows runner: PELMORA_THROWAWAY_DESKTOP=1,
# which the workflow sets) and here under Wine, the steps that must run there fail when
# they did not run or skipped: the desktop, the save and load through the window, the
# screenshot and the check, whose report may then hold no skip either; on a Windows runner
# also every test program and the unpacked zip, which must each have run a test but for
# what scripts/may-skip.tsv allows (scripts/runner-verdict.sh decides). On a person's
# Windows (no switch) the check, which moves the desktop's icons, is skipped.
#
# --list-only writes the list of test programs (windows-tests.tsv in the build folder,
# from ctest) and stops: the workflow's build job does that before it hands the build on.
# Ends with "N skipped" and "N passed, N failed", one count per step and per test program.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
root=$PWD
source scripts/lib/unpacked-zip.sh
source scripts/lib/linked-data.sh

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
# Where the desktop is a throw-away one, or the stand-in's, every step that must run runs.
throwaway=false
{ ! $on_windows || [ "${PELMORA_THROWAWAY_DESKTOP:-}" = 1 ]; } && throwaway=true
echo "Windows side: $bits-bit programs on $where, system code page $code_page; reports in $reports"
$on_windows && ! $throwaway && echo "not a throw-away desktop (PELMORA_THROWAWAY_DESKTOP=1 not set): nothing moves its icons"

passed=0
failed=0
skipped=0
failures=()
# Every skipped test with its reason; the steps and programs that did not run are counted
# in skipped.
skips=()
step() { printf '\n=== %s ===\n' "$*"; }
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); failures+=("$1"); echo "FAILED: $1"; }
# The steps that must run on a throw-away desktop (and here).
must_run_steps=("desktop" "save and load through the window" "long folder" "drive root" "linked Data" "screenshot"
                "check")
must_run() {
  local name
  $throwaway || return 1
  for name in "${must_run_steps[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}
# skip NAME REASON: a step or a test program that did not run; a failure where it must run.
skip() {
  if must_run "$1"; then
    fail "$1 did not run: $2"
  else
    skipped=$((skipped + 1)); echo "skipped: $1 ($2)"
  fi
}
# Each skipped test of a test program's log, with its reason: the line gtest printed
# before "[  SKIPPED ]".
note_skips() {  # note_skips NAME LOG
  local line
  while IFS= read -r line; do skips+=("$1: $line"); done < <(
    awk '/^\[  SKIPPED \] [^ ]+ \(/ { print $4 ": " reason } { if ($0 !~ /^\[/ && $0 != "") reason = $0 }' "$2" |
      tr -d '\r')
}
# judge NAME LOG CODE: a test program's run, by its exit code and its tests: passed when it
# ended well and a test passed; skipped when it ended well but no test passed (every one
# skipped, or none ran); failed otherwise.
judge() {
  local name=$1 log=$2 code=$3 good bad
  good=$(grep -cE '^\[       OK \] [^ ]+ \(' "$log")
  bad=$(grep -cE '^\[  SKIPPED \] [^ ]+ \(' "$log")
  note_skips "$name" "$log"
  if [ "$code" != 0 ]; then
    tail -n 40 "$log"; fail "$name ($good passed, $bad skipped, exit code $code)"
  elif ((good == 0 && bad > 0)); then
    skip "$name" "every test skipped: 0 passed, $bad skipped"
  elif ((good == 0)); then
    skip "$name" "no test ran"
  else
    pass "$name ($good passed, $bad skipped)"
  fi
}
# summary: the skipped tests, the failures and the counts; the last line counts steps and
# test programs.
summary() {
  local reason f
  step "summary ($bits-bit, $where, code page $code_page)"
  printf '%s\n' "${skips[@]}" >"$reports/skipped.txt"
  echo "${#skips[@]} tests skipped, each with its reason in $reports/skipped.txt"
  for reason in "${skips[@]}"; do echo "  test skipped: $reason"; done | sort | uniq | head -n 20
  for f in "${failures[@]}"; do echo "failed: $f"; done
  echo "$skipped skipped"
  echo "$passed passed, $failed failed"
}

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

# The stand-in desktop under Wine, with the icons of a file (empty: its default icons);
# standin_pid is its process.
standin_pid=""
start_standin() {  # start_standin LOG [ICONS]
  local standin=$build/tools/standin-desktop/standin-desktop.exe arguments=()
  [ -z "${2:-}" ] || arguments=(--icons "$(windows_path "$2")")
  "$pelmora_wine" "$standin" "${arguments[@]}" >"$1" 2>&1 </dev/null &
  standin_pid=$!
}
stop_standin() {
  [ -n "$standin_pid" ] || return 0
  kill "$standin_pid" 2>/dev/null
  wait "$standin_pid" 2>/dev/null
  standin_pid=""
}

# --- a desktop that is there ---
# On Windows, Explorer's desktop, before every other step: a runner's session may still be
# starting it, or have none at all, and then no later step means anything. Here the same
# wait runs against the stand-in desktop that the check starts, right before the check: a
# stand-in that is stopped from here is killed, and leaves its folder view's class behind
# for the test programs that start their own.
desktop_step() {  # desktop_step SECONDS: waits at most that long
  step "desktop"
  if run_limited $(($1 + 60)) "$build/tests/desktop/desktop_ready.exe" "$1" >"$reports/desktop.log" 2>&1 </dev/null
  then
    pass "desktop ($(grep -m1 -E '^desktop up' "$reports/desktop.log" | tr -d '\r'))"
    grep -m1 -E '^in front' "$reports/desktop.log" | tr -d '\r'
  else
    cat "$reports/desktop.log"
    fail "desktop: $(grep -m1 -E '^no desktop' "$reports/desktop.log" | tr -d '\r' || echo "the wait for it did not end")"
    return 1
  fi
}
if $on_windows && ! desktop_step 120; then
  echo "no desktop in this session: the other steps are not run"
  summary
  exit 1
fi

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
  run_limited "$limit" "$build/$program" "${args[@]}" >"$log" 2>&1 </dev/null
  judge "$name" "$log" $?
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
# Names the system code page cannot spell, as where a user profile or a download folder is
# named in another script.
if [ "$code_page" = 932 ]; then
  unpacked="$unpacked/한글 폴더/ソフト 置き場"
else
  unpacked="$unpacked/ツール/Programmes téléchargés"
fi
program_folder=""
unpacked_zip() {
  local zip
  zip=$(zip_of "win$bits") || true
  [ -n "$zip" ] || { echo "no Pelmora-<version>-win$bits.zip in build/release or $build"; return 1; }
  rm -rf "$(dirname "$(dirname "$unpacked")")"
  mkdir -p "$unpacked"
  unpack "$zip" "$unpacked" || return 1
  pelmora_users_zip_holds "$zip" "$unpacked" || return 1
  echo "the zip holds the program, the readme of its version and the licence at its root"
  program_folder=$unpacked
  run_limited 300 "$build/tests/package/unpacked_zip_test.exe" "$(windows_path "$unpacked")"
}
step "unpacked zip"
unpacked_zip >"$reports/unpacked-zip.log" 2>&1 </dev/null
judge "unpacked zip" "$reports/unpacked-zip.log" $?

# --- the program's save and load through its window, on the same unpacked folder ---
# user_save_load_test: on Windows the desktop that Explorer serves, where the workflow
# says with PELMORA_THROWAWAY_DESKTOP=1 that it is a throw-away one (it skips elsewhere,
# saying why); here the stand-in desktop.
step "save and load through the window"
save_and_load_log=$reports/save-and-load.log
if [ -z "$program_folder" ]; then
  echo "no unpacked program: the step \"unpacked zip\" did not get as far as the test" | tee "$save_and_load_log"
  fail "save and load through the window"
else
  run_limited 900 "$build/tests/package/user_save_load_test.exe" "$(windows_path "$program_folder")" \
    >"$save_and_load_log" 2>&1 </dev/null
  judge "save and load through the window" "$save_and_load_log" $?
fi

# --- the same from a folder past MAX_PATH and from a drive's root ---
# Both unpack the users' zip afresh, then run the unpacked program's save through its window
# (unpacked_zip_test) and its save and load (user_save_load_test) there.
saves_and_loads_in() {  # saves_and_loads_in FOLDER (a Windows path)
  run_limited 300 "$build/tests/package/unpacked_zip_test.exe" "$1" || return
  run_limited 900 "$build/tests/package/user_save_load_test.exe" "$1"
}
# The users' zip unpacked into FOLDER, made afresh.
fresh_unpack() {  # fresh_unpack FOLDER
  local zip
  zip=$(zip_of "win$bits") || true
  [ -n "$zip" ] || { echo "no Pelmora-<version>-win$bits.zip in build/release or $build"; return 1; }
  rm -rf "$1"
  mkdir -p "$1"
  unpack "$zip" "$1"
}
long_folder() {
  local folder prefix
  folder="$(dirname "$reports")/long folder $(basename "$reports")"
  rm -rf "$folder"
  prefix=$(windows_path "$folder")
  # 245 characters: pelmora.exe at 257 still starts on every Windows; its Data folder (250)
  # is past what CreateDirectory takes without the long form (248), the slot files (260 and
  # more) past MAX_PATH.
  local want=245 part
  while ((${#prefix} < want)); do
    part=$(printf '%*s' $((want - ${#prefix} - 1 > 100 ? 100 : want - ${#prefix} - 1)) '' | tr ' ' 'a')
    folder="$folder/$part"
    prefix="$prefix\\$part"
  done
  fresh_unpack "$folder" || return 1
  echo "unpacked into a folder of ${#prefix} characters; the slot files' paths: $((${#prefix} + 15))"
  saves_and_loads_in "$(windows_path "$folder")"
}
step "long folder"
long_folder >"$reports/long-folder.log" 2>&1 </dev/null
judge "long folder" "$reports/long-folder.log" $?

drive_letter=""
drive_root() {
  local folder letter
  folder="$(dirname "$reports")/drive root $(basename "$reports")"
  fresh_unpack "$folder" || return 1
  for letter in p q r s t u v w x y; do
    if $on_windows; then
      subst "$letter:" "$(windows_path "$folder")" >/dev/null 2>&1 || continue
    else
      [ -e "$WINEPREFIX/dosdevices/$letter:" ] && continue
      ln -s "$(realpath "$folder")" "$WINEPREFIX/dosdevices/$letter:" || continue
    fi
    drive_letter=$letter
    break
  done
  [ -n "$drive_letter" ] || { echo "no free drive letter for the unpacked folder"; return 1; }
  echo "${drive_letter^^}: stands for $(windows_path "$folder")"
  saves_and_loads_in "${drive_letter^^}:\\"
}
remove_drive_letter() {
  [ -n "$drive_letter" ] || return 0
  if $on_windows; then
    subst "$drive_letter:" /D >/dev/null 2>&1
  else
    rm -f "$WINEPREFIX/dosdevices/$drive_letter:"
  fi
  drive_letter=""
}
step "drive root"
drive_root >"$reports/drive-root.log" 2>&1 </dev/null
code=$?
remove_drive_letter
judge "drive root" "$reports/drive-root.log" $code

step "linked Data"
pelmora_linked_data_run >"$reports/linked-data.log" 2>&1 </dev/null
judge "linked Data" "$reports/linked-data.log" $?

# --- a picture of pelmora.exe's window ---
# The window's own picture (PrintWindow), not the screen where it stands: on a runner's
# desktop another window (a first-run dialog, a terminal) may stand in front of it.
screenshot() {
  local exe=$program_folder/pelmora.exe shot=$reports/pelmora-window.png said window_size picture_size
  [ -n "$program_folder" ] || exe=$build/pelmora.exe
  said=$(run_limited 120 "$build/tests/app/window_picture.exe" "$(windows_path "$exe")" "$(windows_path "$shot")")
  local code=$?
  echo "$said"
  [ "$code" = 0 ] || return 1
  # The picture's size as its file says it (the PNG header's width and height) against the
  # window's.
  window_size=$(grep -m1 -oE '^window .*, [0-9]+ x [0-9]+ at' <<<"$said" | grep -oE '[0-9]+ x [0-9]+ at' | cut -d' ' -f1-3)
  picture_size=$(od -An -tu1 -j16 -N8 "$shot" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 " x " $5*16777216 + $6*65536 + $7*256 + $8 }')
  echo "the window: $window_size; the picture's file: $picture_size"
  [ -n "$window_size" ] && [ "$window_size" = "$picture_size" ]
}
step "screenshot"
if screenshot >"$reports/screenshot.log" 2>&1 </dev/null; then
  pass "screenshot ($reports/pelmora-window.png: $(grep -m1 -oE '[0-9]+ x [0-9]+ at .*' "$reports/screenshot.log" | tr -d '\r'))"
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
  local check code name
  # With the desktop's own arrangement off for its run, and back on after it, so that a
  # desktop that arranges itself gets its icons moved, not skipped (the check runs only
  # where it may move them).
  local exe; exe=$(pelmora_unpacked_check_zip "$build" "$(dirname "$unpacked")/check $(basename "$unpacked")") || return 1
  check=("$build/tests/package/with_arrangement_off.exe" 600 "$(windows_path "$exe")")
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
    run_limited 660 "${check[@]}" --yes --report "$(windows_path "$check_report")"
    code=$?
  else
    # Here the desktop is the stand-in's (started below): no Explorer runs under Wine.
    echo "note: no Explorer here; the check runs against the stand-in desktop"
    # The check says that it found no desktop (exit code 2) until the stand-in is up.
    for _ in $(seq 30); do
      run_limited 660 "${check[@]}" --yes --report "$(windows_path "$check_report")"
      code=$?
      [ "$code" = 2 ] && kill -0 "$standin_pid" 2>/dev/null || break
      sleep 1
    done
  fi
  echo "exit code $code"
  [ -f "$check_report" ] || { echo "no report"; return 1; }
  local report
  report=$(sed '1s/^\xEF\xBB\xBF//' "$check_report" | tr -d '\r')
  if grep '^FAIL' <<<"$report"; then
    echo "the check reported a failure"; return 1
  fi
  # Where every check must run, a skipped one is a failure too.
  if $throwaway && grep '^skip' <<<"$report"; then
    echo "a check was skipped where every check must run"; return 1
  fi
  [ "$code" = 0 ]
}
trap 'remove_placed' EXIT
$on_windows || trap 'remove_placed; pelmora_stop_started' EXIT
if ! $on_windows; then
  # The stand-in desktop with icons of those names, the desktop's wait against it, then the
  # check.
  icons=$reports/check-icons.txt
  y=20
  : >"$icons"
  for name in "${desktop_names[@]}"; do printf '20\t%d\t%s\n' "$y" "$name.txt" >>"$icons"; y=$((y + 90)); done
  printf '120\t20\tごみ箱\n' >>"$icons"
  start_standin "$reports/standin.log" "$icons"
  desktop_step 60
fi
step "check"
if $on_windows && ! $throwaway; then
  skip "check" "it moves the desktop's icons and makes files on it: only on a throw-away desktop (PELMORA_THROWAWAY_DESKTOP=1)"
elif check_on_desktop >"$reports/check.log" 2>&1 </dev/null; then
  pass "check ($check_report)"
  tail -n 20 "$reports/check.log"
else
  fail "check"
  tail -n 20 "$reports/check.log"
fi
stop_standin
remove_placed

# DLLs planted beside the unpacked programs (tests/scripts/planted-dlls.sh); on a runner the workflow runs it as a step of its own.
$on_windows || { step "planted DLLs"; if tests/scripts/planted-dlls.sh --bits "$bits" --reports "$reports" </dev/null; then pass "planted DLLs"; else fail "planted DLLs"; fi; }

# --- what the README's table lists ran ---
# On a runner's throw-away desktop every test program and the unpacked zip must have run a
# test, but for what scripts/may-skip.tsv allows to skip where Explorer holds the desktop.
if $on_windows && $throwaway; then
  step "every listed program ran"
  if scripts/runner-verdict.sh "$list" "$reports" | tee "$reports/verdict.txt"; then
    pass "every listed program ran"
  else
    fail "every listed program ran: $(grep -c '^FAILED' "$reports/verdict.txt") did not (scripts/runner-verdict.sh)"
  fi
fi

summary
((failed == 0))
