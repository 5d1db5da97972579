#!/usr/bin/env bash
# Checks that the scripts stop what they start: scripts/run.sh without a display, then
# scripts/wine-run.sh without a display running one test program. After each, nothing may
# run that belongs to its prefix (the Wine server, Wine's services, the stand-in desktop,
# Pelmora, or the Xvfb started for it, which all carry the prefix in their environment),
# and no Xvfb on the display run.sh said it used. Its own prefix, so that the tests'
# prefix and its server, which scripts/test.sh keeps running meanwhile, do not count.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
prefix="$PWD/build/scripts-leave-nothing-wine"
source tests/scripts/prefix-processes.sh

# Prints what is left of the prefix (and of the display $1, if given), one line each.
leftovers() {
  local display=${1:-} pid
  if [ -n "$display" ]; then
    for pid in $(pgrep -f "^Xvfb $display( |\$)"); do echo "Xvfb $display (pid $pid)"; done
  fi
  # In a subshell: this script's own environment must not name the prefix.
  if pid=$(export WINEPREFIX="$prefix"; source scripts/lib/wine-env.sh; pelmora_wineserver_pid); then
    echo "the Wine server of the prefix (pid $pid)"
  fi
  pelmora_prefix_processes "$prefix"
}

failed=0
# check NAME DISPLAY-OR-EMPTY: reports what NAME left behind.
check_left() {
  local name=$1 left
  left=$(leftovers "$2")
  if [ -n "$left" ]; then
    echo "FAIL: still running after $name:"
    echo "$left"
    failed=1
  else
    echo "PASS: $name left nothing running"
  fi
}

log=build/scripts-leave-nothing.run.log
if env -u DISPLAY WINEPREFIX="$prefix" scripts/run.sh >"$log" 2>&1; then
  display=$(sed -n 's/^No DISPLAY: running on a virtual display of its own (\(:[0-9]*\))\.$/\1/p' "$log")
  if [ -z "$display" ]; then
    echo "FAIL: scripts/run.sh did not say which virtual display it used"
    failed=1
  fi
  check_left scripts/run.sh "$display"
else
  cat "$log"
  echo "FAIL: scripts/run.sh ended with an error"
  failed=1
fi

log=build/scripts-leave-nothing.wine-run.log
if env -u DISPLAY WINEPREFIX="$prefix" scripts/wine-run.sh build/win64/tests/platform/platform_tests.exe \
    >"$log" 2>&1 </dev/null; then
  check_left scripts/wine-run.sh ""
else
  tail -n 20 "$log"
  echo "FAIL: scripts/wine-run.sh ended with an error"
  failed=1
fi
exit "$failed"
