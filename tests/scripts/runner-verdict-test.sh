#!/usr/bin/env bash
# scripts/runner-verdict.sh on made-up reports of a Windows runner's run: a table of cases,
# each a list of test programs, the logs they left and the verdict they must get. Ends with
# "N passed, N failed", one count per case.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# gtest's lines for a test that ended so, with the CR LF line ends of a Windows run.
ran() { printf '[ RUN      ] %s\r\n[       OK ] %s (12 ms)\r\n' "$1" "$1"; }
skipped() { printf '[ RUN      ] %s\r\nwhy it skipped\r\n[  SKIPPED ] %s (0 ms)\r\n' "$1" "$1"; }
failed() { printf '[ RUN      ] %s\r\n[  FAILED  ] %s (3 ms)\r\n' "$1" "$1"; }

# A run's reports: the list of programs (platform_tests, desktop_listview_tests,
# e2e_tests) and their logs, every one with a test that ran, and the unpacked zip's log
# with its allowed skip beside a test that ran; a case changes one log.
reports() {  # reports FOLDER
  mkdir -p "$1"
  printf '%s\ttests/%s.exe\t60\n' platform_tests platform_tests desktop_listview_tests desktop_listview_tests \
    e2e_tests e2e_tests >"$1/windows-tests.tsv"
  ran Platform.Reads >"$1/platform_tests.log"
  { ran MappingWay.Maps; skipped ListViewWay.AgainstTheStandIn; } >"$1/desktop_listview_tests.log"
  { skipped EndToEnd.Saves; ran EndToEnd.Loads; } >"$1/e2e_tests.log"
  { echo "the zip holds one folder with the program, the manual and the licence"
    ran UnpackedZip.StartsInPlace
    skipped UnpackedZip.SavesIntoTheDataFolderBesideItsExecutableAndEndsWithZero; } >"$1/unpacked-zip.log"
}

# Each case: its name, the verdict's exit code, the change to the reports (a command run in
# the reports folder).
cases=(
  "everything ran|0|true"
  "the unpacked zip only skipped, each skip allowed|1|skipped UnpackedZip.SavesIntoTheDataFolderBesideItsExecutableAndEndsWithZero >unpacked-zip.log"
  "the unpacked zip skipped a test it may not skip|1|{ ran UnpackedZip.StartsInPlace; skipped UnpackedZip.Other; } >unpacked-zip.log"
  "no log of the unpacked zip|1|rm unpacked-zip.log"
  "a listed program whose every test skipped|1|{ skipped MappingWay.Maps; skipped ListViewWay.AgainstTheStandIn; } >desktop_listview_tests.log"
  "a listed program that printed no test|1|echo 'cannot start' >platform_tests.log"
  "a listed program without a log|1|rm platform_tests.log"
  "a listed program with a failed test|1|{ ran Platform.Reads; failed Platform.Writes; } >platform_tests.log"
  "an allow-listed program whose every test skipped|0|{ skipped EndToEnd.Saves; skipped EndToEnd.Loads; } >e2e_tests.log"
)

passed=0
failed=0
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name expected change <<<"$entry"
  n=$((n + 1))
  folder="$work/$n"
  reports "$folder"
  (cd "$folder" && eval "$change")
  scripts/runner-verdict.sh "$folder/windows-tests.tsv" "$folder" >"$folder/verdict.txt" 2>&1
  code=$?
  if [ "$code" = "$expected" ]; then
    passed=$((passed + 1)); echo "ok: $name (exit code $code)"
  else
    failed=$((failed + 1)); echo "FAILED: $name: exit code $code, expected $expected"; sed 's/^/  /' "$folder/verdict.txt"
  fi
done
# The verdict names what it failed, so that a red run can be read from its log.
folder="$work/named"
reports "$folder"
skipped UnpackedZip.SavesIntoTheDataFolderBesideItsExecutableAndEndsWithZero >"$folder/unpacked-zip.log"
said=$(scripts/runner-verdict.sh "$folder/windows-tests.tsv" "$folder")
if grep -qx 'FAILED: unpacked zip ran no test (1 skipped): it must run here' <<<"$said"; then
  passed=$((passed + 1)); echo "ok: the verdict names the step that only skipped"
else
  failed=$((failed + 1)); echo "FAILED: the verdict does not name the step that only skipped"
fi
echo "$passed passed, $failed failed"
((failed == 0))
