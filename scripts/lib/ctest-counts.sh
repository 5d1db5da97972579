# The counts of a ctest run, read from its log. Sourced by the test scripts.
#
#   pelmora_ctest_add LOG NAME: adds the log's counts to the caller's passed, failed and
#   skipped, and NAME's failures to its failures, saying "--- NAME: N passed, N failed,
#   N skipped"; a log without a summary counts as one failure (returns 1).
#
#   pelmora_summary_add LOG NAME: the same for the log of one of the project's own test
#   scripts (scripts/windows-side.sh, scripts/test-win32.sh), from its last "N skipped" and
#   "N passed, N failed" lines; returns 1, counting nothing, when the log has no summary.
#
#   pelmora_ctest_counts LOG: prints "PASSED FAILED SKIPPED" from the log's last summary
#   ("N% tests passed, F tests failed out of T", then the tests that did not run, which
#   ctest counts among the passed ones: a skipped test is no passed one); returns 1 when
#   the log has none.
pelmora_ctest_counts() {
  local line total bad skipped
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  [ -n "$line" ] || return 1
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
  # After the last summary: "The following tests did not run:" and one line per test,
  # "<tab>  2 - name (Skipped)", up to the next blank line.
  skipped=$(awk '/tests passed, [0-9]+ tests? failed out of/ { n = 0; listing = 0 }
                 /^The following tests did not run:/ { listing = 1; next }
                 listing && /^[[:space:]]+[0-9]+ - / { n++; next }
                 { listing = 0 }
                 END { print n + 0 }' "$1")
  echo "$((total - bad - skipped)) $bad $skipped"
}

pelmora_ctest_add() {
  local good bad none
  if ! read -r good bad none < <(pelmora_ctest_counts "$1"); then
    failed=$((failed + 1)); failures+=("$2 (no summary)")
    echo "--- $2: no test summary"
    return 1
  fi
  passed=$((passed + good))
  failed=$((failed + bad))
  skipped=$((skipped + none))
  ((bad == 0)) || failures+=("$2: $bad failed")
  echo "--- $2: $good passed, $bad failed, $none skipped"
}

pelmora_summary_add() {
  local line good bad none
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$1" | tail -n 1)
  [ -n "$line" ] || return 1
  read -r good _ bad _ <<<"$line"
  none=$(grep -E '^[0-9]+ skipped$' "$1" | tail -n 1 | cut -d' ' -f1)
  passed=$((passed + good))
  failed=$((failed + bad))
  skipped=$((skipped + ${none:-0}))
  ((bad == 0)) || failures+=("$2: $bad failed")
}
