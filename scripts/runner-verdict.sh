#!/usr/bin/env bash
# Whether a Windows runner's run proves what the README's table says: on a throw-away
# desktop every test program of the build's list and the step "unpacked zip" must have run
# and passed at least one test, except what scripts/may-skip.tsv allows to skip there,
# each with its reason; a skipped test of the unpacked zip must be allowed there too.
# scripts/windows-side.sh asks it last, on a Windows runner.
#
#   scripts/runner-verdict.sh LIST REPORTS [ALLOWED]
#
# LIST is the build's windows-tests.tsv (a test program's name first on each line),
# REPORTS the run's reports folder (NAME.log for each program, unpacked-zip.log for the
# step), ALLOWED the allow-list (scripts/may-skip.tsv). One line per program and step;
# the exit code is 1 when one failed, only skipped or left no log, 2 for a wrong call.
set -uo pipefail
if (($# < 2 || $# > 3)); then
  echo "usage: $0 LIST REPORTS [ALLOWED]" >&2
  exit 2
fi
list=$1
reports=$2
allowed=${3:-$(dirname "${BASH_SOURCE[0]}")/may-skip.tsv}
for file in "$list" "$allowed"; do
  [ -f "$file" ] || { echo "error: no $file" >&2; exit 2; }
done

# The reason NAME may skip, from the allow-list; fails when it may not.
allowed_reason() {
  awk -F'\t' -v name="$1" '!/^#/ && $1 == name { print $2; found = 1; exit } END { exit !found }' "$allowed"
}
# The names of a log's tests that ended so (OK, SKIPPED, FAILED), as gtest prints them.
tests_that() {  # tests_that OUTCOME LOG
  tr -d '\r' <"$2" | awk -v outcome="$1" '$1 == "[" && $2 == outcome && $3 == "]" && $5 ~ /^\(/ { print $4 }'
}

bad=0
verdict() {  # verdict NAME LOG STEP: STEP is true for a step, whose skips must each be allowed
  local name=$1 log=$2 is_step=$3 passed skipped failed reason test
  if [ ! -f "$log" ]; then
    echo "FAILED: $name: no log ($log)"; bad=1; return
  fi
  passed=$(tests_that OK "$log" | wc -l)
  skipped=$(tests_that SKIPPED "$log" | wc -l)
  failed=$(tests_that FAILED "$log" | sort -u | wc -l)
  if ((failed > 0)); then
    echo "FAILED: $name: $failed tests failed"; bad=1; return
  fi
  if $is_step; then
    while IFS= read -r test; do
      if ! allowed_reason "$name/$test" >/dev/null; then
        echo "FAILED: $name: $test skipped, which scripts/may-skip.tsv does not allow"; bad=1
      fi
    done < <(tests_that SKIPPED "$log")
  fi
  if ((passed > 0)); then
    echo "ran: $name ($passed passed, $skipped skipped)"
  elif reason=$(allowed_reason "$name"); then
    echo "allowed to skip: $name ($skipped skipped): $reason"
  else
    echo "FAILED: $name ran no test ($skipped skipped): it must run here"; bad=1
  fi
}

while IFS=$'\t' read -r name _; do
  [ -n "$name" ] || continue
  verdict "$name" "$reports/$name.log" false
done <"$list"
verdict "unpacked zip" "$reports/unpacked-zip.log" true
exit "$bad"
