#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively (also under the
# sanitizers), the fuzz corpus replay, a compile of the 32-bit Windows build, and the
# Windows build's unit and window tests under Wine. Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/deps.sh
pelmora_ensure_deps || exit 1
source scripts/lib/wine-env.sh

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON
passed=0
failed=0
failures=()

step() { printf '\n=== %s ===\n' "$*"; }
note_fail() { failed=$((failed + 1)); failures+=("$1"); }

build() {  # build PRESET: configure and build; counts as one check when it fails
  local preset=$1
  step "build $preset"
  if cmake --preset "$preset" -DPELMORA_WERROR=$werror >"build/$preset.configure.log" 2>&1 &&
     cmake --build --preset "$preset" -j "$jobs" >"build/$preset.build.log" 2>&1; then
    return 0
  fi
  tail -n 40 "build/$preset.configure.log" "build/$preset.build.log" 2>/dev/null
  note_fail "build $preset"
  return 1
}

run_ctest() {  # run_ctest PRESET [ctest args]: adds its counts to the totals
  local preset=$1; shift
  step "tests $preset"
  local log="build/$preset.ctest.log"
  ctest --preset "$preset" "$@" 2>&1 | tee "$log"
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    note_fail "ctest $preset (no summary)"
    return
  fi
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  ((bad == 0)) || failures+=("ctest $preset: $bad failed")
}

mkdir -p build

build native && run_ctest native -j "$jobs"
build native-san && run_ctest native-san -j "$jobs"
if build fuzz; then
  step "fuzz corpus replay"
  if ctest --test-dir build/fuzz -L fuzz --output-on-failure >build/fuzz.ctest.log 2>&1; then
    passed=$((passed + 1)); tail -n 3 build/fuzz.ctest.log
  else
    cat build/fuzz.ctest.log; note_fail "fuzz corpus replay"
  fi
fi
# The 32-bit build first: the Windows tests read its manifest too.
build win32 && passed=$((passed + 1))
if build win64; then
  pelmora_wine_prepare
  # Window tests share one display and one prefix: one at a time.
  run_ctest win64 -j 1
fi

step "summary"
for f in "${failures[@]}"; do echo "failed: $f"; done
echo "$passed passed, $failed failed"
((failed == 0))
