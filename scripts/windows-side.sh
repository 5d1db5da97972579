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
# Every test program writes its XML report (GTEST_OUTPUT) into the reports folder, removed
# before it starts; the steps report through tests/scripts/counts.sh. The one judge
# (scripts/judge.py) reads them with the exit codes and ends the run with its summary: a
# program that crashed, wrote no report or ran no test fails, whatever it printed. Where
# the desktop is a throw-away one (a Windows runner: PELMORA_THROWAWAY_DESKTOP=1, which the
# workflow sets) and here under Wine, the steps that must run there fail when they did not
# run or a test of theirs skipped (but for the tests scripts/may-skip.tsv names): the
# desktop, the save and load through the window, the long folder, the drive root, the
# screenshot and the check, whose report may then hold no skip either; on a Windows runner
# every listed test program and the unpacked zip may skip only what scripts/may-skip.tsv
# allows, program by program or test by test. On a person's Windows (no switch) the check,
# which moves the desktop's icons, is skipped; on a GitHub runner (GITHUB_ACTIONS=true) a
# run without the switch fails. Every program runs within a time limit (its ctest TIMEOUT,
# else 600 s).
#
# One clean-up, registered before anything starts, ends what the run started or changed,
# however it ends (an interrupt included): the stand-in desktop, the drive letter, the
# files placed on the desktop, and (under Wine) the Wine server and the Xvfb it started.
# Nothing that the command line names is removed; the reports folder is made when missing.
#
# --programs REGEX runs only the listed programs whose names match (the inner loop of a
# change, and the test of the clean-up); --list-only writes the list of test programs
# (windows-tests.tsv in the build folder, from ctest) and stops: the workflow's build job
# does that before it hands the build on. Ends with the judge's summary, whose last line is
# "N passed, N failed, N skipped".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
root=$PWD
source scripts/lib/unpacked-zip.sh
source scripts/lib/linked-data.sh

bits=64
reports=""
list_only=false
only=""
while (($#)); do
  case $1 in
    --bits) bits=$2; shift 2 ;;
    --reports) reports=$2; shift 2 ;;
    --programs) only=$2; shift 2 ;;
    --list-only) list_only=true; shift ;;
    *) echo "usage: $0 --bits 64|32 [--reports DIR] [--programs REGEX] [--list-only]" >&2; exit 2 ;;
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

# --- the one clean-up ---
# What the run started or changed, undone on every exit: each step notes here what it
# leaves running or changed until its end.
standin_pid=""
running_pid=""
drive_letter=""
placed=()
cleanup() {
  local item
  if [ -n "$running_pid" ]; then
    kill "$running_pid" 2>/dev/null && cleanup_note "the program that ran (process $running_pid) ended"
    wait "$running_pid" 2>/dev/null
    running_pid=""
  fi
  if [ -n "$standin_pid" ]; then
    kill "$standin_pid" 2>/dev/null && cleanup_note "the stand-in desktop (process $standin_pid) ended"
    wait "$standin_pid" 2>/dev/null
    standin_pid=""
  fi
  [ -z "$drive_letter" ] || cleanup_note "the drive letter ${drive_letter^^}: removed"
  remove_drive_letter
  for item in "${placed[@]}"; do rm -f "$item"; done
  placed=()
  if ! $on_windows && declare -F pelmora_stop_started >/dev/null; then
    ! $pelmora_started_wineserver || cleanup_note "the Wine server of $WINEPREFIX stopped"
    [ -z "$pelmora_started_xvfb" ] || cleanup_note "the Xvfb on $DISPLAY stopped"
    pelmora_stop_started
  fi
}
# What the clean-up did, also into the reports folder's clean-up.log: an interrupt may come
# while a step's output goes into its own log.
cleanup_note() {
  echo "clean-up: $*"
  [ -z "$reports" ] || [ ! -d "$reports" ] || echo "clean-up: $*" >>"$reports/clean-up.log"
}
remove_drive_letter() {  # fails when the mapping is still there afterwards
  [ -n "$drive_letter" ] || return 0
  local letter=$drive_letter
  drive_letter=""
  if $on_windows; then
    # //D: Git's bash would turn a lone /D into a path.
    subst "$letter:" //D || { echo "subst $letter: //D failed (exit code $?)"; return 1; }
    if subst | grep -qi "^$letter:"; then echo "$letter: is still mapped"; return 1; fi
  else
    rm -f "$WINEPREFIX/dosdevices/$letter:"
    [ ! -e "$WINEPREFIX/dosdevices/$letter:" ] || { echo "$letter: is still mapped"; return 1; }
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if $list_only || { ! $on_windows && command -v ctest >/dev/null; }; then
  # Files of this run's own, the list moved into place whole: two runs (two code pages)
  # may write it at once.
  if ! ctest --test-dir "$build" --show-only=json-v1 >"$build/windows-tests.$$.json" 2>"$build/windows-tests.$$.err" ||
     ! cmake -DJSON="$build/windows-tests.$$.json" -DBUILD="$build" -DOUT="$list.$$" -P scripts/lib/windows-test-list.cmake ||
     ! mv -f "$list.$$" "$list"; then
    cat "$build/windows-tests.$$.err" >&2
    rm -f "$build/windows-tests.$$.json" "$build/windows-tests.$$.err" "$list.$$"
    echo "error: no list of the test programs of $build" >&2
    exit 1
  fi
  rm -f "$build/windows-tests.$$.json" "$build/windows-tests.$$.err"
  $list_only && { echo "$list: $(wc -l <"$list") test programs"; exit 0; }
fi
[ -f "$list" ] || { echo "error: $list is missing (made by --list-only where ctest knows the build)" >&2; exit 1; }

if $on_windows; then
  where="Windows $(cmd //c ver 2>/dev/null | tr -d '\r' | grep -o '[0-9][0-9.]*' | head -n 1)"
  # The test programs take the build's own paths from here (tests/support/WindowsProcess.h).
  PELMORA_SOURCE_ROOT=$(cygpath -aw "$root")
  export PELMORA_SOURCE_ROOT
  code_page=$(powershell -NoProfile -Command '[Console]::Out.Write([Text.Encoding]::Default.CodePage)' 2>/dev/null ||
              echo unknown)
  # Absolute: a relative path would make a folder's length look shorter than it is.
  windows_path() { cygpath -aw "$1"; }
else
  if [ "$bits" = 32 ]; then
    echo "error: the 32-bit programs run on Windows only; Wine here runs the 64-bit ones" >&2
    exit 2
  fi
  source scripts/lib/wine-env.sh
  pelmora_wine_prepare || exit 1
  code_page=$PELMORA_CODE_PAGE
  where="Wine $("$pelmora_wine" --version 2>/dev/null), $LANG"
  windows_path() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }
fi
reports=${reports:-build/windows-side-$bits-$code_page}
mkdir -p "$reports"
rm -f "$reports/clean-up.log"
# The steps' reports and the judge's summary (counts.sh empties only its own runs.tsv and
# steps.xml; each program's report is removed before it starts).
PELMORA_REPORTS=$reports
source tests/scripts/counts.sh
pelmora_title="Windows side, $bits-bit, code page $code_page"
# Where the desktop is a throw-away one, or the stand-in's, every step that must run runs.
throwaway=false
{ ! $on_windows || [ "${PELMORA_THROWAWAY_DESKTOP:-}" = 1 ]; } && throwaway=true
echo "Windows side: $bits-bit programs on $where, system code page $code_page; reports in $reports"
if $on_windows && ! $throwaway; then
  echo "not a throw-away desktop (PELMORA_THROWAWAY_DESKTOP=1 not set): nothing moves its icons"
  # A runner's desktop is thrown away: a leg without the switch would skip what it is for.
  [ "${GITHUB_ACTIONS:-}" != true ] ||
    pelmora_fail "throw-away desktop" "GITHUB_ACTIONS=true without PELMORA_THROWAWAY_DESKTOP=1: the steps that move icons would skip"
fi

step() { printf '\n=== %s ===\n' "$*"; }
# The steps that must run on a throw-away desktop (and here).
must_run_steps=("desktop" "save and load through the window" "long folder" "drive root" "linked Data" "screenshot"
                "check")
must_run() {
  local name
  $throwaway || return 1
  for name in "${must_run_steps[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}
# skip NAME REASON: a step that did not run; a failure where it must run.
skip() {
  if must_run "$1"; then pelmora_fail "$1" "did not run: $2"; else pelmora_skip "$1" "$2"; fi
}
# judge_step NAME LOG CODE: a step's test programs, from the reports they wrote through
# GTEST_OUTPUT since the step began (pelmora_gtest_fresh); a step that must run may skip
# only the tests scripts/may-skip.tsv names, the unpacked zip on a runner only those too.
judge_step() {
  local pelmora_judge_flags=""
  if must_run "$1"; then pelmora_judge_flags=must-run
  elif $on_windows && $throwaway; then pelmora_judge_flags=listed
  fi
  pelmora_judge_gtest "$@"
}

# GNU timeout (Git's bash brings it; Windows' own timeout.exe only waits).
gnu_timeout=false
timeout --version 2>/dev/null | grep -q coreutils && gnu_timeout=true

# Runs a Windows program to its end within limit seconds (0: the default, 600); the rest
# are the program and its arguments.
run_limited() {
  local limit=$1; shift
  local command=("$@")
  [ "$limit" != 0 ] || limit=600
  $on_windows || command=("$pelmora_wine" "$@")
  # In the background, waited for: an interrupt reaches the clean-up at once, which ends
  # the program (timeout runs it in a process group of its own, which a Ctrl-C misses).
  if $gnu_timeout; then
    timeout --kill-after=15 "$limit" "${command[@]}" &
  else
    "${command[@]}" &
  fi
  running_pid=$!
  wait "$running_pid"
  local code=$?
  running_pid=""
  return "$code"
}

# The stand-in desktop under Wine, with the icons of a file (empty: its default icons);
# standin_pid is its process.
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
    pelmora_pass "desktop ($(grep -m1 -E '^desktop up' "$reports/desktop.log" | tr -d '\r'))"
    grep -m1 -E '^in front' "$reports/desktop.log" | tr -d '\r'
  else
    cat "$reports/desktop.log"
    pelmora_fail "desktop" "$(grep -m1 -E '^no desktop' "$reports/desktop.log" | tr -d '\r' || echo "the wait for it did not end")"
    return 1
  fi
}
if $on_windows && ! desktop_step 120; then
  echo "no desktop in this session: the other steps are not run"
  pelmora_counts_summary
  exit 1
fi

# --- test programs ---
# Each writes its report to NAME.xml (removed first: gtest writes it only at the end, so a
# crash would leave an earlier run's), and its premature-exit file beside it while it runs.
step "test programs ($(wc -l <"$list"))"
while IFS=$'\t' read -r name program limit arguments; do
  [ -n "$name" ] || continue
  [ -z "$only" ] || [[ $name =~ $only ]] || continue
  log="$reports/$name.log"
  report="$reports/$name.xml"
  args=()
  [ -z "$arguments" ] || IFS=$'\t' read -r -a args <<<"$arguments"
  if [ ! -f "$build/$program" ]; then
    pelmora_fail "$name" "no $build/$program"
    continue
  fi
  rm -f "$report" "$report.premature"
  GTEST_OUTPUT="xml:$(windows_path "$report")" TEST_PREMATURE_EXIT_FILE="$(windows_path "$report.premature")" \
    run_limited "$limit" "$build/$program" "${args[@]}" >"$log" 2>&1 </dev/null
  code=$?
  pelmora_judge_flags=""
  $on_windows && $throwaway && pelmora_judge_flags=listed
  pelmora_judge_gtest "$name" "$log" "$code" "$report"
  pelmora_judge_flags=""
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
pelmora_gtest_fresh
unpacked_zip >"$reports/unpacked-zip.log" 2>&1 </dev/null
judge_step "unpacked zip" "$reports/unpacked-zip.log" $?

# --- the program's save and load through its window, on the same unpacked folder ---
# user_save_load_test: on Windows the desktop that Explorer serves, where the workflow
# says with PELMORA_THROWAWAY_DESKTOP=1 that it is a throw-away one (it skips elsewhere,
# saying why); here the stand-in desktop.
step "save and load through the window"
save_and_load_log=$reports/save-and-load.log
if [ -z "$program_folder" ]; then
  echo "no unpacked program: the step \"unpacked zip\" did not get as far as the test" >"$save_and_load_log"
  pelmora_fail "save and load through the window" "no unpacked program: the step \"unpacked zip\" did not get as far as the test"
else
  pelmora_gtest_fresh
  run_limited 900 "$build/tests/package/user_save_load_test.exe" "$(windows_path "$program_folder")" \
    >"$save_and_load_log" 2>&1 </dev/null
  judge_step "save and load through the window" "$save_and_load_log" $?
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
pelmora_gtest_fresh
long_folder >"$reports/long-folder.log" 2>&1 </dev/null
judge_step "long folder" "$reports/long-folder.log" $?

drive_root() {
  local folder letter
  folder="$(dirname "$reports")/drive root $(basename "$reports")"
  fresh_unpack "$folder" || return 1
  for letter in p q r s t u v w x y; do
    if $on_windows; then
      subst "$letter:" "$(windows_path "$folder")" >/dev/null 2>&1 || continue
      # Noted at once: the clean-up removes it however the run ends.
      drive_letter=$letter
    else
      [ -e "$WINEPREFIX/dosdevices/$letter:" ] && continue
      ln -s "$(realpath "$folder")" "$WINEPREFIX/dosdevices/$letter:" || continue
      drive_letter=$letter
    fi
    drive_letter=$letter
    break
  done
  [ -n "$drive_letter" ] || { echo "no free drive letter for the unpacked folder"; return 1; }
  echo "${drive_letter^^}: stands for $(windows_path "$folder")"
  saves_and_loads_in "${drive_letter^^}:\\"
}
step "drive root"
pelmora_gtest_fresh
drive_root >"$reports/drive-root.log" 2>&1 </dev/null
judge_step "drive root" "$reports/drive-root.log" $?
if ! remove_drive_letter >>"$reports/drive-root.log" 2>&1; then
  tail -n 2 "$reports/drive-root.log"
  pelmora_fail "drive root: the drive letter removed again" "$(tail -n 1 "$reports/drive-root.log")"
fi

step "linked Data"
pelmora_gtest_fresh
pelmora_linked_data_run >"$reports/linked-data.log" 2>&1 </dev/null
judge_step "linked Data" "$reports/linked-data.log" $?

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
  pelmora_pass "screenshot ($reports/pelmora-window.png: $(grep -m1 -oE '[0-9]+ x [0-9]+ at .*' "$reports/screenshot.log" | tr -d '\r'))"
else
  tail -n 20 "$reports/screenshot.log"; pelmora_fail "screenshot" "see $reports/screenshot.log"
fi

# --- the check on a desktop with names outside ASCII ---
# Japanese, accented Latin letters, an emoji (with Japanese after it): what code page 1252
# and code page 932 each cannot spell.
desktop_names=("日本語のメモ" "Café crème déjà vu" "🍣 寿司の店")
check_report=$reports/check-$bits.txt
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
elif rm -f "$check_report" && check_on_desktop >"$reports/check.log" 2>&1 </dev/null; then
  pelmora_pass "check ($check_report)"
  tail -n 20 "$reports/check.log"
else
  pelmora_fail "check" "$(tail -n 1 "$reports/check.log")"
  tail -n 20 "$reports/check.log"
fi
stop_standin
remove_placed

# DLLs planted beside the unpacked programs (tests/scripts/planted-dlls.sh); on a runner the
# workflow runs it as a step of its own.
if ! $on_windows; then
  step "planted DLLs"
  PELMORA_REPORTS="$reports/planted-dlls" tests/scripts/planted-dlls.sh --bits "$bits" --reports "$reports" \
    </dev/null >"$reports/planted-dlls.log" 2>&1
  code=$?
  cat "$reports/planted-dlls.log"
  pelmora_script "planted DLLs" "$code" "$reports/planted-dlls" "$reports/planted-dlls.log"
fi

pelmora_counts_summary
