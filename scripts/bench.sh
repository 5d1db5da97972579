#!/usr/bin/env bash
# Benchmarks (never part of scripts/test.sh: their results are times). Builds the
# benchmark programs of the native and win64 presets, then prints:
#   - the portable parts at their largest, natively with Google Benchmark: a slot file of
#     65,535 entries written and read, 10,000 desktop labels paired with 10,000 saved
#     entries, and the peak memory of each;
#   - save and load under Wine against the stand-in desktop with 100, 1,000 and 10,000
#     icons, on the list view's way and on the folder view's, each next to its floor: the
#     bare cross-process requests or COM calls they need.
# Arguments go to the Windows benchmark (--sizes 100,1000 --repeat 5 --ways list,folder
# --breakdown). PELMORA_BENCH_NATIVE_DIR and PELMORA_BENCH_WIN64_DIR name other build
# folders; the Wine prefix takes the proxy fixture from build/win64 all the same.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/deps.sh
pelmora_ensure_deps || exit 1

native_dir=${PELMORA_BENCH_NATIVE_DIR:-build/native}
win64_dir=${PELMORA_BENCH_WIN64_DIR:-build/win64}
jobs=$(nproc)
mkdir -p build

# Google Benchmark serves only this script.
pelmora_ensure_packages libbenchmark-dev || exit 1

build() {  # build PRESET DIR TARGET...: configure and build the targets, the log in DIR.log
  local preset=$1 dir=$2
  shift 2
  echo "=== build $* ($preset, $dir) ==="
  if cmake --preset "$preset" -B "$dir" >"$dir.bench-configure.log" 2>&1 &&
     cmake --build "$dir" --target "$@" -j "$jobs" >"$dir.bench-build.log" 2>&1; then
    return 0
  fi
  tail -n 40 "$dir.bench-configure.log" "$dir.bench-build.log" 2>/dev/null
  echo "error: could not build $*" >&2
  exit 1
}

build native "$native_dir" pelmora_native_bench
# The proxy fixture carries the folder view's calls across processes under Wine 8
# (scripts/lib/wine-env.sh registers it); without it the folder-view way cannot be had.
build win64 "$win64_dir" pelmora_bench shell-proxy

native_out=$native_dir.bench.txt
echo "=== native: slot files and pairing ==="
if ! "$native_dir/tests/bench/pelmora_native_bench" >"$native_out" 2>&1; then
  cat "$native_out"
  echo "error: the native benchmark failed" >&2
  exit 1
fi
cat "$native_out"

source scripts/lib/wine-env.sh
# The Xvfb and the Wine server that the Windows benchmark needs end with this script.
pelmora_stop_started_at_exit
pelmora_wine_prepare || exit 1
win64_out=$win64_dir.bench.txt
echo "=== win64 under Wine: save and load against the stand-in desktop ==="
# Wine's output goes to a file: programs it starts would hold a pipe open.
if ! "$pelmora_wine" "$win64_dir/tests/bench/pelmora_bench.exe" "$@" >"$win64_out" 2>&1 </dev/null; then
  cat "$win64_out"
  echo "error: the Windows benchmark failed" >&2
  exit 1
fi
cat "$win64_out"
