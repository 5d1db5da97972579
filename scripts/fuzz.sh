#!/usr/bin/env bash
# Fuzzes the slot file reader for SECONDS seconds (default 60) under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from a copy of the seed corpus in tests/fuzz/corpus.
# Builds the fuzz preset in PELMORA_FUZZ_BUILD_DIR (default build/fuzz). Inputs that
# make it fail are kept in that folder's fuzz-artifacts/. The last line says how many
# inputs ran.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
build=${PELMORA_FUZZ_BUILD_DIR:-build/fuzz}

source scripts/lib/deps.sh
pelmora_ensure_deps || exit 1

mkdir -p "$build"
echo "Building the fuzz target in $build"
if ! cmake --preset fuzz -B "$build" >"$build/fuzz-configure.log" 2>&1 ||
   ! cmake --build "$build" --target slot_reader_fuzzer -j "$(nproc)" >"$build/fuzz-build.log" 2>&1; then
  tail -n 40 "$build/fuzz-configure.log" "$build/fuzz-build.log"
  echo "fuzz: the build failed"
  exit 1
fi
fuzzer=$(find "$build" -type f -name slot_reader_fuzzer -perm -u+x | head -n 1)
if [ -z "$fuzzer" ]; then
  echo "fuzz: no slot_reader_fuzzer in $build"
  exit 1
fi

# The fuzzer adds what it finds to the corpus folder: work on a copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/fuzz/corpus/* "$work/"
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
log="$build/fuzz-run.log"

echo "Fuzzing the slot file reader for $seconds seconds"
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1
status=$?
grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs|==[0-9]+==ERROR|SUMMARY)' "$log" | tail -n 5
runs=$(grep -E '^stat::number_of_executed_units:' "$log" | tail -n 1 | awk '{print $2}')
if [ -z "$runs" ]; then
  runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
fi
if ((status != 0)); then
  tail -n 30 "$log"
  echo "fuzz: FAILED after ${runs:-?} inputs; the failing input is in $artifacts, the log in $log"
  exit 1
fi
echo "fuzz: ${runs:-?} inputs ran in $seconds seconds, no failures"
