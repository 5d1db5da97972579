#!/usr/bin/env bash
# scripts/windows-side.sh interrupted midway, as a Ctrl-C does it: in a prefix of its own
# and without a display, so that it starts its own Xvfb and Wine server; once its step
# "drive root" has mapped its drive letter, SIGINT goes to its whole process group. Then
# nothing of its prefix may still run (the Wine server, Wine's services, a test program:
# all carry the prefix in their environment), its Xvfb must have gone, the drive letter
# must be unmapped, and the folder named by --reports must still be there. Other runs on
# this machine (other prefixes, other displays) are not looked at. Each check is a step
# (tests/scripts/counts.sh).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source tests/scripts/counts.sh
source tests/scripts/prefix-processes.sh
unset GTEST_OUTPUT TEST_PREMATURE_EXIT_FILE
prefix="$PWD/build/windows-side-interrupted-wine"
reports="$PWD/build/windows-side-interrupted"
log="$PWD/build/windows-side-interrupted.log"
mkdir -p "$reports"
touch "$reports/kept-by-the-caller"

# The drive letters of the prefix other than Wine's own C: and Z:.
mapped() { find "$prefix/dosdevices" -maxdepth 1 -name '[a-y]:' ! -name 'c:' 2>/dev/null; }

# A job of its own (job control on): a process group of its own, as a terminal's job has,
# and SIGINT not ignored, as it would be for a background command without job control.
set -m
env -u DISPLAY -u GTEST_OUTPUT WINEPREFIX="$prefix" PELMORA_CODE_PAGE=932 \
  scripts/windows-side.sh --bits 64 --programs '^platform_tests$' --reports "$reports" >"$log" 2>&1 </dev/null &
script=$!
set +m
xvfb=""
reached=false
for _ in $(seq 600); do
  [ -n "$xvfb" ] || { [ -f "$prefix.display" ] && read -r _ xvfb <"$prefix.display"; }
  if grep -q '^=== drive root ===' "$log" && [ -n "$(mapped)" ]; then reached=true; break; fi
  kill -0 "$script" 2>/dev/null || break
  sleep 1
done
letter=$(mapped | head -n 1)
if $reached; then
  pelmora_pass "the run got to the step \"drive root\" and mapped ${letter##*/}"
else
  tail -n 20 "$log"
  pelmora_fail "the run got to the step \"drive root\"" "it ended or took too long"
fi
kill -INT -- "-$script" 2>/dev/null
code=""
for _ in $(seq 120); do
  kill -0 "$script" 2>/dev/null || { wait "$script"; code=$?; break; }
  sleep 1
done
echo "--- the end of the interrupted run's log, then what its clean-up said:"
tail -n 3 "$log"
cat "$reports/clean-up.log" 2>/dev/null
echo "---"
if [ "$code" = 130 ]; then
  pelmora_pass "it ended at the interrupt, with exit code 130"
else
  pelmora_fail "it ended at the interrupt" "exit code ${code:-none: still running after 2 minutes}"
  kill -KILL -- "-$script" 2>/dev/null
fi
left=$(pelmora_prefix_processes "$prefix")
if [ -z "$left" ]; then
  pelmora_pass "nothing of its prefix runs (Wine server, services, test programs)"
else
  echo "$left"
  pelmora_fail "nothing of its prefix runs" "$(wc -l <<<"$left") processes left"
fi
if [ -z "$xvfb" ]; then
  pelmora_fail "its Xvfb stopped" "it never said which Xvfb it started"
elif kill -0 "$xvfb" 2>/dev/null; then
  pelmora_fail "its Xvfb stopped" "Xvfb (pid $xvfb) still runs"
else
  pelmora_pass "its Xvfb (pid $xvfb) stopped"
fi
if [ -z "$(mapped)" ]; then
  pelmora_pass "no drive letter left mapped"
else
  pelmora_fail "no drive letter left mapped" "$(mapped | tr '\n' ' ')"
fi
if [ -f "$reports/kept-by-the-caller" ]; then
  pelmora_pass "the reports folder it was given, and what was in it, is still there"
else
  pelmora_fail "the reports folder it was given is still there"
fi
pelmora_counts_summary
