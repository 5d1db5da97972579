#!/usr/bin/env bash
# scripts/judge.py on made-up reports: a table of runs, each the reports a run left (a
# GoogleTest XML report, a ctest JUnit file, a script's steps, an exit code, a log) and what
# the judge must say of them: its exit code and a line of its summary. Each case counts as
# one step (tests/scripts/counts.sh).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source tests/scripts/counts.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An allow-list of its own: the judge's rules, not the project's list, are under test.
printf '# made up\ne2e_tests\twritten for the stand-in desktop\nunpacked zip/UnpackedZip.Saves\tthe save needs the stand-in\nplatform_tests/CodePage.*\tcode page 932 only\n' \
  >"$work/allowed.tsv"

# A GoogleTest report (--gtest_output=xml) around the given test cases.
gtest_report() {  # gtest_report TESTS CASES...
  local tests=$1; shift
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="%s" failures="0" disabled="0" errors="0" name="AllTests">\n' "$tests"
  printf '  <testsuite name="S" tests="%s">\n' "$tests"
  printf '    %s\n' "$@"
  printf '  </testsuite>\n</testsuites>\n'
}
ok_case() { echo "<testcase name=\"$2\" file=\"a.cpp\" line=\"1\" status=\"run\" result=\"completed\" time=\"0.01\" classname=\"$1\" />"; }
failed_case() {  # failed_case SUITE NAME MESSAGE [ATTRIBUTES]
  echo "<testcase name=\"$2\" $4 file=\"a.cpp\" line=\"1\" status=\"run\" result=\"completed\" time=\"0\" classname=\"$1\"><failure message=\"$3\" type=\"\"><![CDATA[$3]]></failure></testcase>"
}
skipped_case() { echo "<testcase name=\"$2\" file=\"a.cpp\" line=\"1\" status=\"run\" result=\"skipped\" time=\"0\" classname=\"$1\"><skipped message=\"a.cpp:9&#x0A;$3\"><![CDATA[a.cpp:9
$3]]></skipped></testcase>"; }

# A case's folder: runs.tsv with one program (NAME, exit code, flags) and its report, then
# the case's own change.
one_run() {  # one_run FOLDER NAME CODE FLAGS
  mkdir -p "$1"
  printf 'gtest\t%s\t%s\t%s.xml\t%s.log\t%s\n' "$2" "$3" "$2" "$2" "$4" >"$1/runs.tsv"
  printf '[==========] Running 1 test\n' >"$1/$2.log"
}

# case NAME EXPECTED-CODE EXPECTED-LINE: judges $folder; the line must be in its summary
# as it stands, and the summary must end with the counts.
check_case() {
  local name=$1 expected=$2 line=$3 said code
  said=$("$pelmora_python" scripts/judge.py --allow "$work/allowed.tsv" "$folder" 2>&1)
  code=$?
  if [ "$code" != "$expected" ]; then
    echo "$said" | sed 's/^/  | /'; pelmora_fail "$name" "exit code $code, expected $expected"
  elif ! grep -qxF -- "$line" <<<"$said"; then
    echo "$said" | sed 's/^/  | /'; pelmora_fail "$name" "no line: $line"
  elif ! tail -n 1 <<<"$said" | grep -qE '^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$'; then
    echo "$said" | sed 's/^/  | /'; pelmora_fail "$name" "the summary does not end with the counts"
  else
    pelmora_pass "$name"
  fi
}

n=0
next() { n=$((n + 1)); folder=$work/$n; }

next; one_run "$folder" platform_tests 1 ""
gtest_report 2 "$(ok_case P Reads)" \
  "$(failed_case Inst/P T/0 'p.cpp:12&#x0A;Expected equality of these values:&#x0A;  4' 'value_param="4"')" >"$folder/platform_tests.xml"
check_case "a parameterised test that failed" 1 \
  "FAILED: platform_tests/Inst/P.T/0, where GetParam() = 4: p.cpp:12 / Expected equality of these values: / 4"

next; one_run "$folder" slots_tests 1 ""
gtest_report 2 "$(ok_case Typed/0 Reads)" \
  "$(failed_case Typed/1 Writes 't.cpp:5&#x0A;Value of: written' 'type_param="std::wstring"')" >"$folder/slots_tests.xml"
check_case "a typed test that failed" 1 "FAILED: slots_tests/Typed/1.Writes, where TypeParam = std::wstring: t.cpp:5 / Value of: written"

next; one_run "$folder" app_window_tests 3 ""
printf '[ RUN      ] Window.Opens\r\n[       OK ] Window.Opens (12 ms)\r\n[ RUN      ] Window.Closes\r\n' >"$folder/app_window_tests.log"
: >"$folder/app_window_tests.xml.premature"
check_case "a crash after one passing test (its premature-exit file left)" 1 \
  "FAILED: app_window_tests: crashed: gtest's premature-exit file is left (exit code 3)"

next; one_run "$folder" app_window_tests 0 ""
printf '[ RUN      ] Window.Opens\r\n[       OK ] Window.Opens (12 ms)\r\n' >"$folder/app_window_tests.log"
check_case "a program that wrote no report, though its exit code was 0" 1 \
  "FAILED: app_window_tests: no report app_window_tests.xml (exit code 0)"

next; one_run "$folder" commands_tests 0 ""
gtest_report 3 "$(ok_case C Saves)" "$(ok_case C Loads)" | head -n 5 >"$folder/commands_tests.xml"
check_case "a report cut short" 1 \
  "FAILED: commands_tests: its report ends early or is no XML (commands_tests.xml: no element found: line 6, column 0) (exit code 0)"

next; one_run "$folder" commands_tests 0 ""
gtest_report 3 "$(ok_case C Saves)" "$(ok_case C Loads)" >"$folder/commands_tests.xml"
check_case "a whole report that holds fewer tests than its header counts" 1 \
  "FAILED: commands_tests: its report ends early: 2 of the 3 tests its header counts (exit code 0)"

next; one_run "$folder" check_rules_tests 0 ""
printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="0" name="AllTests">\n</testsuites>\n' >"$folder/check_rules_tests.xml"
check_case "a report without a test" 1 "FAILED: check_rules_tests: ran no test (exit code 0)"

next; one_run "$folder" e2e_tests 0 listed
gtest_report 2 "$(ok_case EndToEnd Loads)" "$(skipped_case EndToEnd Saves 'no stand-in desktop here')" >"$folder/e2e_tests.xml"
check_case "a skip the allow-list allows (its program's row)" 0 \
  "skipped: e2e_tests/EndToEnd.Saves: no stand-in desktop here (allowed: written for the stand-in desktop)"

next; one_run "$folder" desktop_listview_tests 0 listed
gtest_report 2 "$(ok_case Way Maps)" "$(skipped_case Way Reads 'Explorer holds the desktop')" >"$folder/desktop_listview_tests.xml"
check_case "a skip the allow-list does not allow" 1 \
  "FAILED: desktop_listview_tests/Way.Reads: skipped, which scripts/may-skip.tsv does not allow: Explorer holds the desktop"

next; one_run "$folder" "unpacked zip" 0 must-run
gtest_report 2 "$(skipped_case UnpackedZip Saves 'the stand-in is not up')" "$(skipped_case UnpackedZip Starts 'no window')" \
  >"$folder/unpacked zip.xml"
check_case "a step that must run: the one skip its row names is allowed, the other fails" 1 \
  "FAILED: unpacked zip/UnpackedZip.Starts: skipped where it must run: no window"

next; one_run "$folder" app_window_tests 0 some-ran
gtest_report 2 "$(skipped_case W Opens 'no display')" "$(skipped_case W Closes 'no display')" >"$folder/app_window_tests.xml"
check_case "a program whose every test skipped, where some must run" 1 "FAILED: app_window_tests: every test skipped (2): it must run here"

next; one_run "$folder" e2e_tests 0 some-ran
gtest_report 1 "$(skipped_case EndToEnd Saves 'no stand-in desktop here')" >"$folder/e2e_tests.xml"
check_case "an allow-listed program whose every test skipped, where some must run" 0 \
  "skipped: e2e_tests/EndToEnd.Saves: no stand-in desktop here (allowed: written for the stand-in desktop)"

next; one_run "$folder" platform_tests 0 listed
gtest_report 3 "$(ok_case P Reads)" "$(skipped_case CodePage Reads 'not 932')" "$(skipped_case CodePage Writes 'not 932')" \
  >"$folder/platform_tests.xml"
check_case "a row for a whole suite allows each of its skips" 0 "skipped: platform_tests/CodePage.Writes: not 932 (allowed: code page 932 only)"

next; one_run "$folder" platform_tests 0 ""
gtest_report 1 "$(skipped_case P Reads 'not on this Windows')" >"$folder/platform_tests.xml"
check_case "a skip where skips are not judged" 0 "skipped: platform_tests/P.Reads: not on this Windows"

next; one_run "$folder" slots_tests 1 ""
gtest_report 2 "$(ok_case SlotFileDeathTest RefusesNull)" \
  "$(failed_case SlotFileDeathTest AbortsOnBadMagic 'd.cpp:7&#x0A;Death test: Read(bad)&#x0A;    Result: failed to die.' '')" \
  >"$folder/slots_tests.xml"
check_case "a death test that did not die" 1 \
  "FAILED: slots_tests/SlotFileDeathTest.AbortsOnBadMagic: d.cpp:7 / Death test: Read(bad) / Result: failed to die."

next; one_run "$folder" slots_tests 0 ""
gtest_report 1 "$(ok_case SlotFileDeathTest RefusesNull)" >"$folder/slots_tests.xml"
check_case "a death test that died as it should" 0 "ok: slots_tests (1 passed)"

next; one_run "$folder" platform_tests 139 ""
gtest_report 1 "$(ok_case P Reads)" >"$folder/platform_tests.xml"
check_case "an exit code other than 0 beside a report without failures" 1 \
  "FAILED: platform_tests: exit code 139, though its report holds no failed test"

next; mkdir -p "$folder"
printf 'ctest\tctest win64\t8\tctest.xml\t\t\n' >"$folder/runs.tsv"
cat >"$folder/ctest.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux" tests="2" failures="1" disabled="0" skipped="0" hostname="" time="3" timestamp="">
	<testcase name="slots_tests" classname="slots_tests" time="1" status="run"><system-out>[  PASSED  ] 9 tests.</system-out></testcase>
	<testcase name="e2e_tests" classname="e2e_tests" time="2" status="fail"><failure message="Timeout"/><system-out>[ RUN      ] EndToEnd.Saves</system-out></testcase>
</testsuite>
EOF
check_case "a ctest run with a test past its time limit" 1 "FAILED: ctest win64/e2e_tests: Timeout / [ RUN      ] EndToEnd.Saves"

next; mkdir -p "$folder/own"
printf 'ctest\tctest native\t0\tctest.xml|own/\t\t\n' >"$folder/runs.tsv"
cat >"$folder/ctest.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux" tests="3" failures="0" disabled="0" skipped="0" hostname="" time="1" timestamp="">
	<testcase name="platform_tests" classname="platform_tests" time="1" status="run"/>
	<testcase name="slots_tests" classname="slots_tests" time="1" status="run"/>
	<testcase name="layers_refuse_crossing_includes" classname="layers_refuse_crossing_includes" time="0" status="run"/>
</testsuite>
EOF
gtest_report 2 "$(ok_case P Reads)" "$(skipped_case P Writes 'not on this system')" >"$folder/own/platform_tests.xml"
gtest_report 2 "$(ok_case S Reads)" | head -n 4 >"$folder/own/slots_tests.xml"
check_case "a ctest run whose programs wrote their own reports: a skip shows" 1 \
  "skipped: ctest native/platform_tests/P.Writes: not on this system"
check_case "a ctest run whose programs wrote their own reports: one cut short fails" 1 \
  "FAILED: ctest native/slots_tests: its report ends early or is no XML (slots_tests.xml: no element found: line 5, column 0)"

# The steps of a script, through counts.sh's functions, as a script with reports of its own.
next; mkdir -p "$folder"
(
  export PELMORA_REPORTS=$folder/steps
  source tests/scripts/counts.sh
  pelmora_pass "the zip unpacked"
  pelmora_skip "the signing" "no certificate <here> & none made"
  pelmora_fail "the manifests"
  pelmora_counts_summary
) >"$folder/steps.log" 2>&1
printf 'script\tpackage checks\t%s\tsteps\tsteps.log\t\n' "$?" >"$folder/runs.tsv"
check_case "a script's steps: one passed, one skipped, one failed" 1 "1 passed, 1 failed, 1 skipped" &&
  grep -qxF "skipped: package checks: the signing: no certificate <here> & none made" <<<"$("$pelmora_python" scripts/judge.py "$folder")" ||
  pelmora_fail "the skip's reason reaches the summary as it was given"

next; mkdir -p "$folder/inner"
: >"$folder/inner/runs.tsv"
printf 'script\twindows side\t1\tinner\t\t\n' >"$folder/runs.tsv"
check_case "a script that recorded nothing" 1 "FAILED: windows side: nothing ran"

pelmora_counts_summary
