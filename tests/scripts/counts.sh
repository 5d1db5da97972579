# Counting for the release's test scripts (tests/scripts/*.sh). Sourced; each script ends
# with pelmora_counts_summary, whose "N skipped" and "N passed, N failed" lines
# scripts/test.sh adds to its own (pelmora_summary_add).
#
#   pelmora_pass NAME / pelmora_fail NAME / pelmora_skip NAME WHY: one counted step.
#   pelmora_judge_gtest NAME LOG CODE: a test program's run: passed when it exited with 0
#   and ran at least one test and skipped none; skipped when its tests skipped (their
#   reasons are printed); failed otherwise.
#   pelmora_counts_summary: prints the failures and the counts; returns 1 when a step
#   failed.
pelmora_passed=0
pelmora_failed=0
pelmora_skipped=0
pelmora_failures=()

pelmora_pass() { pelmora_passed=$((pelmora_passed + 1)); echo "ok: $1"; }
pelmora_fail() { pelmora_failed=$((pelmora_failed + 1)); pelmora_failures+=("$1"); echo "FAILED: $1"; }
pelmora_skip() { pelmora_skipped=$((pelmora_skipped + 1)); echo "skipped: $1: $2"; }

pelmora_judge_gtest() {
  local name=$1 log=$2 code=$3
  if [ "$code" != 0 ]; then
    tail -n 40 "$log"; pelmora_fail "$name (exit code $code)"
  elif grep -q '^\[  SKIPPED \]' "$log"; then
    pelmora_skip "$name" "$(grep -A1 -m1 'Skipped$\|^.*: Skipped' "$log" | tail -n 1 | tr -d '\r')"
  elif grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$log"; then
    pelmora_pass "$name"
  else
    tail -n 20 "$log"; pelmora_fail "$name (no test ran)"
  fi
}

pelmora_counts_summary() {
  local f
  for f in "${pelmora_failures[@]}"; do echo "failed: $f"; done
  echo "$pelmora_skipped skipped"
  echo "$pelmora_passed passed, $pelmora_failed failed"
  ((pelmora_failed == 0))
}
