#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine beside the stand-in desktop
# (a real list view with ordinary desktop icons), so that icons can be dragged, saved
# into a slot, scrambled and loaded back. Uses $DISPLAY, or a virtual display of its
# own when there is none (then it saves a screenshot and says where). When it ends, on
# a display when the user has closed Pelmora, it stops the stand-in and what it started
# for Wine: the Wine server of its prefix and its virtual display.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/deps.sh
pelmora_ensure_deps
mkdir -p build
echo "Building pelmora.exe, the stand-in desktop and its folder view's proxies (build/win64) ..."
cmake --preset win64 >build/run.configure.log 2>&1 || { cat build/run.configure.log; exit 1; }
cmake --build --preset win64 -j "$(nproc)" --target pelmora standin-desktop shell-proxy >build/run.build.log 2>&1 ||
  { tail -n 40 build/run.build.log; exit 1; }

own_display=false
[ -n "${DISPLAY:-}" ] || own_display=true
export WINEPREFIX="${WINEPREFIX:-$PWD/build/run-wine}"
source scripts/lib/wine-env.sh
standin_pid=""
cleanup() {
  [ -z "$standin_pid" ] || kill "$standin_pid" 2>/dev/null || true
  pelmora_stop_started
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
pelmora_wine_prepare
$own_display && echo "No DISPLAY: running on a virtual display of its own ($DISPLAY)."

# The program keeps its slots in a Data folder beside the executable: give it a folder of its own.
rundir=build/run
mkdir -p "$rundir"
cp build/win64/pelmora.exe "$rundir/pelmora.exe"
standin=$(find build/win64 -name standin-desktop.exe | head -n 1)

"$pelmora_wine" "$standin" >"$rundir/standin.log" 2>&1 </dev/null &
standin_pid=$!
sleep 2

echo "Starting pelmora.exe (slots in $rundir/Data)."
if $own_display; then
  "$pelmora_wine" "$rundir/pelmora.exe" >"$rundir/pelmora.log" 2>&1 </dev/null &
  sleep 4
  import -window root "$rundir/screenshot.png"
  echo "Screenshot of the stand-in desktop with the Pelmora window: $rundir/screenshot.png"
else
  echo "Drag icons on the stand-in desktop, press セーブ, drag them elsewhere, press ロード. Close Pelmora to stop."
  "$pelmora_wine" "$rundir/pelmora.exe" >"$rundir/pelmora.log" 2>&1 </dev/null || true
fi
