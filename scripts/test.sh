#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively (also under the
# sanitizers), the fuzz corpus replay, the lint of the workflow files, the formatter's check of
# the C++ sources (scripts/format.sh --check), the test of the judge (scripts/judge.py) on
# made-up reports, a build of the Windows targets by the newest clang with warnings as
# errors, a compile of the 32-bit Windows build, the Windows side (scripts/windows-side.sh:
# the Windows build's test programs, the win64 release zip unpacked and run as a user would,
# a screenshot, the check) under Wine on code pages 932 and 1252, the release's tests (an
# upgrade over an unpacked zip, the signing, the package manifests), the 32-bit build's
# Windows tests (scripts/test-win32.sh), the import check of both executables against the oldest
# Windows each claims, and that scripts/run.sh and scripts/wine-run.sh stop what they start.
#
#   scripts/test.sh [PART...]
#
# With parts named, only those run, in the order given (builds they need included):
# native, sanitizers, fuzz, lint, format, judge, clang, win32, win64, windows-side,
# release, win32-tests, leftovers; docs/testing.md says which to run for a change in each layer.
# Every part leaves its reports under build/reports/test (and the Windows side's in its own
# folders); the judge (scripts/judge.py) reads them all and prints the one summary that ends
# the run: what passed, what skipped and why, what failed and with what message, then
# "N passed, N failed, N skipped" (test cases; a ctest test that is no GoogleTest program
# counts once). The Xvfb
# and the Wine server it started end with it.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
all_parts=(native sanitizers fuzz lint format judge clang win32 win64 windows-side release win32-tests leftovers)
parts=()
for part in "$@"; do
  part=${part// /-}
  [ "$part" = verdict ] && part=judge  # its name before the judge judged every run
  if [[ " ${all_parts[*]} " != *" $part "* ]]; then
    echo "usage: $0 [PART...]; the parts: ${all_parts[*]}" >&2
    exit 2
  fi
  parts+=("$part")
done
source scripts/lib/deps.sh
pelmora_ensure_deps || exit 1
source scripts/lib/wine-env.sh
# Every part reports to the one judge (scripts/judge.py) through the functions of
# tests/scripts/counts.sh; its summary ends the run.
PELMORA_REPORTS=$PWD/build/reports/test
source tests/scripts/counts.sh
pelmora_title="scripts/test.sh"
# The test programs that the parts run write their reports where those parts say.
unset GTEST_OUTPUT TEST_PREMATURE_EXIT_FILE
# The Xvfb and the Wine server that the Windows tests need end with this script.
pelmora_stop_started_at_exit

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

step() { printf '\n=== %s ===\n' "$*"; }

# Each preset is built once a run; a later part that needs it gets the first result.
declare -A built=()
build() {  # build PRESET [WERROR]: configure and build; a step of its own when it fails
  local preset=$1 error=${2:-$werror}
  if [ -n "${built[$preset]:-}" ]; then
    return "${built[$preset]}"
  fi
  step "build $preset"
  if cmake --preset "$preset" -DPELMORA_WERROR="$error" >"build/$preset.configure.log" 2>&1 &&
     cmake --build --preset "$preset" -j "$jobs" >"build/$preset.build.log" 2>&1; then
    built[$preset]=0
    return 0
  fi
  built[$preset]=1
  tail -n 40 "build/$preset.configure.log" "build/$preset.build.log" 2>/dev/null
  pelmora_fail "build $preset" "see build/$preset.build.log"
  return 1
}

# run_ctest NAME native|wine [ctest args]: a ctest run, judged from its JUnit report and
# the XML reports that its GoogleTest programs write into a folder beside it (removed
# first), as a Unix path for native programs, as Windows spells it for those under Wine.
run_ctest() {
  local name=$1 where=$2; shift 2
  step "$name"
  local safe=${name// /-}
  local log="build/$safe.ctest.log" junit="$pelmora_reports/$safe.junit.xml" own="$pelmora_reports/$safe.gtest"
  rm -f "$junit"
  rm -rf "$own"
  mkdir -p "$own"
  local output="xml:$own/"
  [ "$where" = native ] || output="xml:$(pelmora_counts_windows_path "$own")\\"
  GTEST_OUTPUT=$output ctest "$@" --output-junit "$junit" 2>&1 | tee "$log"
  pelmora_record ctest "$name" "${PIPESTATUS[0]}" "$safe.junit.xml|$safe.gtest/" "$log"
  pelmora_judge_one
}

mkdir -p build

check() {  # check NAME COMMAND...: one step; its output goes to build/NAME.log
  local name=$1; shift
  step "$name"
  local log="build/${name// /-}.log"
  "$@" >"$log" 2>&1
  local code=$?
  if [ "$code" = 0 ]; then
    tail -n 5 "$log"; pelmora_pass "$name"
  else
    tail -n 40 "$log"; pelmora_fail "$name" "exit code $code: see $log"
  fi
}

# One run of a script that reports to the judge itself (tests/scripts/counts.sh), into a
# folder of its own under build/reports/test.
script_counts() {  # script_counts NAME COMMAND...
  local name=$1; shift
  step "$name"
  local safe=${name// /-}
  local log="build/$safe.log" folder="$pelmora_reports/$safe"
  PELMORA_REPORTS=$folder "$@" >"$log" 2>&1
  local code=$?
  cat "$log"
  pelmora_script "$name" "$code" "$folder" "$log"
}

# The Windows side, as the Windows runners run it (scripts/windows-side.sh): the test
# programs, the unpacked users' zip, a screenshot and the check, here under Wine against
# the stand-in desktop, once per system code page. Its reports join the run's.
windows_side() {  # windows_side CODE_PAGE
  step "windows side, code page $1"
  local log="build/windows-side-$1.log" folder="build/windows-side-64-$1"
  # Code page 932 shares this script's prefix, display and Wine server; another code page
  # takes a prefix of its own and starts (and stops) a display and a server for it, so the
  # two can run at once.
  local unset=()
  [ "$1" = 932 ] || unset=(-u WINEPREFIX -u DISPLAY)
  env "${unset[@]}" PELMORA_CODE_PAGE="$1" scripts/windows-side.sh --bits 64 --reports "$folder" >"$log" 2>&1
  local code=$?
  "$pelmora_python" scripts/judge.py --quiet "$folder"
  pelmora_script "windows side, code page $1" "$code" "$folder" "$log"
}

part_native() { build native && run_ctest "ctest native" native --preset native -j "$jobs"; }
part_sanitizers() { build native-san && run_ctest "ctest native-san" native --preset native-san -j "$jobs"; }
part_fuzz() { build fuzz && run_ctest "fuzz corpus replay" native --test-dir build/fuzz -L fuzz --output-on-failure; }
part_lint() { check "workflow lint" scripts/lint-workflows.sh; }
part_format() { check "formatted" scripts/format.sh --check; }
# The judge of every run (scripts/judge.py) on made-up reports.
part_judge() { script_counts "judge" tests/scripts/judge-test.sh; }
# Every Windows target compiled by the newest clang Debian offers, warnings as errors: a
# newer compiler's warnings show here first. Counts as one check.
part_clang() {
  pelmora_ensure_newest_clang || { pelmora_fail "clang $pelmora_newest_clang" "not installed"; return; }
  build win64-clang ON && pelmora_pass "build win64-clang"
}
# The 32-bit build first: the Windows tests read its manifest too.
part_win32() {
  build win32 || return
  pelmora_pass "build win32"
  check "import check win32" scripts/check-imports.sh build/win32/pelmora.exe
  check "import check win32 pelmora-check" scripts/check-imports.sh build/win32/pelmora-check.exe
}
part_win64() {
  build win64 || return
  pelmora_wine_prepare
  # The Windows test programs run on the Windows side below; ctest runs the rest.
  scripts/windows-side.sh --bits 64 --list-only
  run_ctest "ctest win64" wine --preset win64 -j 1 -E "^($(cut -f1 build/win64/windows-tests.tsv | paste -sd'|'))\$"
  check "import check win64" scripts/check-imports.sh build/win64/pelmora.exe
  check "import check win64 pelmora-check" scripts/check-imports.sh build/win64/pelmora-check.exe
}
part_windows_side() {
  build win64 || return
  pelmora_wine_prepare
  # Only this build's zips: those of an earlier build stay out of the way.
  rm -f build/win64/Pelmora-*.zip
  if cmake --build --preset win64 --target package check-package >build/win64.package.log 2>&1; then
    # Side by side: each code page has its own prefix, Wine server and display, and the two
    # wait on Wine more than on the processors. Each one's output follows when both ended.
    windows_side 932 >build/windows-side-932.out 2>&1 &
    local first=$!
    windows_side 1252 >build/windows-side-1252.out 2>&1
    wait "$first"
    cat build/windows-side-932.out build/windows-side-1252.out
  else
    tail -n 40 build/win64.package.log; pelmora_fail "package win64" "see build/win64.package.log"
  fi
}
# The release's own tests: an upgrade by unpacking the next version's zip over a folder
# with a saved slot, the signing with a throw-away certificate, and the package managers'
# manifests against the published schemas (from both builds' zips). Each counts its steps.
part_release() {
  build win64 && build win32 || return
  # The Windows side's check kills the stand-in it started: a server of its own.
  pelmora_fresh_wineserver
  script_counts "upgrade over an unpacked zip" tests/scripts/upgrade-over-zip.sh win64
  script_counts "signed program" tests/scripts/signed-program.sh win64
  script_counts "package manifests" tests/scripts/manifests-valid.sh
}
# The 32-bit build's Windows tests on 64-bit and on 32-bit Windows, the i386 side under
# qemu (scripts/test-win32.sh): its counts per suite, and its last line, which counts here.
part_win32_tests() {
  build win64 || return
  if build win32 && [ -f build/win32/pelmora.exe ]; then
    script_counts "32-bit Windows tests" scripts/test-win32.sh
  else
    pelmora_fail "32-bit Windows tests" "not run: the win32 build failed"
  fi
}
# Last: each stops the Wine server of a prefix of its own and the display it started.
part_leftovers() {
  build win64 || return
  check "scripts leave nothing running" tests/scripts/scripts-leave-nothing.sh
  # The Windows side interrupted midway: its clean-up leaves nothing running or mapped.
  rm -f build/win64/Pelmora-*.zip
  if cmake --build --preset win64 --target package >build/win64.package.log 2>&1; then
    script_counts "windows side interrupted" tests/scripts/windows-side-interrupted.sh
  else
    tail -n 40 build/win64.package.log; pelmora_fail "package win64" "see build/win64.package.log"
  fi
}

((${#parts[@]})) || parts=("${all_parts[@]}")
timings=()
for part in "${parts[@]}"; do
  began=$SECONDS
  "part_${part//-/_}"
  timings+=("$part $((SECONDS - began)) s")
done
step "time per part"
printf '%s\n' "${timings[@]}"
echo "the whole run: $SECONDS s"
step "summary"
pelmora_counts_summary
