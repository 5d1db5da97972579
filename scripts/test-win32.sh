#!/usr/bin/env bash
# Runs the 32-bit build's Windows tests under Wine, the i386 side under qemu's user-mode
# emulator (scripts/lib/wine-i386.sh, which installs it into build/i386 when missing),
# in the combinations that a 32-bit Pelmora meets:
# - on 64-bit Windows beside a 64-bit shell: every Windows test of build/win32 against the
#   64-bit build's stand-in desktop (the list view's records in the 64-bit layout, memory
#   in a 64-bit process, the folder view across bitness through COM's proxies), the
#   32-bit pelmora-check.exe among them, and the 32-bit users' zip unpacked and saved
#   from (unpacked_zip_test), then saved and loaded through its window with names outside
#   ASCII and two icons of one label (user_save_load_test), watched by the 64-bit test
#   programs;
# - on 32-bit Windows beside a 32-bit shell: the main paths again (the desktop tests and
#   the end-to-end tests) against the 32-bit stand-in, in a 32-bit prefix.
# Needs build/win32 and build/win64 built (scripts/test.sh builds both). Each suite's ctest
# writes its JUnit report and each check's test program its XML report into the reports
# folder (tests/scripts/counts.sh); the run ends with the judge's summary of them.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/wine-env.sh
source scripts/lib/wine-i386.sh
source scripts/lib/unpacked-zip.sh
source tests/scripts/counts.sh
pelmora_title="32-bit Windows tests"
# The one clean-up of this shell: the Xvfb it starts below (each suite's shell stops the
# Wine server it started itself), on every exit, an interrupt included.
pelmora_stop_started_at_exit

step() { printf '\n=== %s ===\n' "$*"; }

# The tests of build/win32 that run on 32-bit Windows too: the ways to the icons and the
# program's commands through its window, end to end.
main_paths='^(desktop_listview_tests|e2e_tests)$'

# suite NAME WINDOWS-BITS [ctest args]: one ctest run of build/win32 on that Windows, in
# a shell of its own that stops the Wine server it started; adds its counts.
suite() {
  local name=$1 bits=$2; shift 2
  step "$name"
  local safe=${name// /-}
  local log="build/win32.$safe.ctest.log" junit="$pelmora_reports/$safe.junit.xml" own="$pelmora_reports/$safe.gtest"
  local began=$SECONDS
  rm -f "$junit"
  rm -rf "$own"
  mkdir -p "$own"
  (
    pelmora_i386_windows "$bits"
    export PELMORA_I386_WINDOWS=$bits
    # The display belongs to this script: the suite stops only the Wine server it started.
    pelmora_started_xvfb=""
    pelmora_stop_started_at_exit
    pelmora_wine_prepare || exit 1
    echo "prefix $WINEPREFIX ready after $((SECONDS - began)) s"
    # ctest's report, and each GoogleTest program's own in a folder beside it.
    GTEST_OUTPUT="xml:$(pelmora_counts_windows_path "$own")\\" env -u TEST_PREMATURE_EXIT_FILE \
      ctest --test-dir build/win32 --output-on-failure -j 1 --output-junit "$junit" "$@"
  ) 2>&1 | tee "$log"
  local code=${PIPESTATUS[0]}
  echo "--- $name: $((SECONDS - began)) s"
  pelmora_record ctest "$name" "$code" "$safe.junit.xml|$safe.gtest/" "$log"
  pelmora_judge_one
}

# check NAME WINDOWS-BITS COMMAND...: one run of a test program on that Windows, judged
# from the report it writes (GTEST_OUTPUT); its output goes to build/NAME.log.
check() {
  local name=$1 bits=$2; shift 2
  step "$name"
  local log="build/${name// /-}.log" began=$SECONDS
  pelmora_gtest_fresh
  (
    pelmora_i386_windows "$bits"
    export PELMORA_I386_WINDOWS=$bits
    # The display belongs to this script: the suite stops only the Wine server it started.
    pelmora_started_xvfb=""
    pelmora_stop_started_at_exit
    pelmora_wine_prepare && "$@"
  ) >"$log" 2>&1
  local code=$?
  tail -n 5 "$log"
  echo "--- $name: exit code $code ($((SECONDS - began)) s)"
  pelmora_judge_gtest "$name" "$log" "$code"
}

for needed in build/win32/pelmora.exe build/win64/tools/standin-desktop/standin-desktop.exe \
              build/win64/tools/shell-proxy/shell-proxy.dll; do
  if [ ! -f "$needed" ]; then
    pelmora_fail "$needed" "missing: build the win32 and win64 presets first"
    pelmora_counts_summary
    exit 1
  fi
done

step "i386 Wine under qemu"
started=$SECONDS
if ! pelmora_i386_install; then
  pelmora_fail "i386 Wine under qemu" "not installed"
  pelmora_counts_summary
  exit 1
fi
installed=$((SECONDS - started))
echo "ready in build/i386 ($installed s); $("$pelmora_i386/bin/qemu-i386" --version | head -n 1)"
pelmora_ensure_display || exit 1

echo
echo "Program bitness x shell bitness, as run here:"
echo "  64-bit program, 64-bit shell (64-bit Windows): the win64 tests of scripts/test.sh"
echo "  32-bit program, 64-bit shell (64-bit Windows): every win32 test, below"
echo "  32-bit program, 32-bit shell (32-bit Windows): the main paths of the win32 tests, below"
echo "  64-bit program on 32-bit Windows: not run; the 64-bit build does not start there"
echo "  a 32-bit shell on 64-bit Windows: not run; Windows' own shell has the system's bitness"

# A 32-bit Pelmora on 64-bit Windows: the 64-bit build's stand-in is the shell.
export PELMORA_STANDIN_DESKTOP="$PWD/build/win64/tools/standin-desktop/standin-desktop.exe"
suite "win32 tests on 64-bit Windows" 64
# The 32-bit zip's program watched by the 64-bit test program: the test support reads the
# window of a process of the other bitness.
check "win32 unpacked zip on 64-bit Windows" 64 pelmora_unpacked_zip_run win32 scripts/wine32-run.sh win64
check "win32 save and load through the window on 64-bit Windows" 64 \
  pelmora_unpacked_save_load_run win32 scripts/wine32-run.sh win64
# On 32-bit Windows the shell is 32-bit: the 32-bit build's own stand-in.
unset PELMORA_STANDIN_DESKTOP
suite "win32 main paths on 32-bit Windows" 32 -R "$main_paths"

step "32-bit summary"
echo "the 32-bit part took $SECONDS s, of which $installed s for the i386 Wine and the emulator"
pelmora_counts_summary
