# The counts of a ctest run, read from its log. Sourced by the test scripts.
#
#   pelmora_ctest_counts LOG: prints "PASSED FAILED" from the log's last summary line
#   ("N% tests passed, F tests failed out of T"); returns 1 when the log has none.
pelmora_ctest_counts() {
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  [ -n "$line" ] || return 1
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
  echo "$((total - bad)) $bad"
}
