# The reports of a test script's steps, for the one judge (scripts/judge.py). Sourced; each
# script ends with pelmora_counts_summary, which prints the judge's summary of its steps.
#
# The reports go into $PELMORA_REPORTS (build/reports/SCRIPT by default; a calling script
# names a folder of its own, and reads it back with pelmora_script): runs.tsv, one line per program or group of steps, steps.xml
# (JUnit, a test case per step) and the test programs' XML reports. Sourcing empties
# runs.tsv and the steps; nothing else in the folder is removed.
#
#   pelmora_pass NAME / pelmora_fail NAME / pelmora_skip NAME WHY: one step, as a test case.
#   pelmora_judge_gtest NAME LOG CODE [REPORT...]: a test program's run (or several, one
#     step), with its log and exit code. Its reports are REPORT... when given (the caller
#     ran the program with GTEST_OUTPUT=xml:REPORT and removed it first), else those that
#     the programs run since the last call wrote through GTEST_OUTPUT, which this file
#     exports: a folder that is emptied before each step. The variable pelmora_judge_flags
#     (must-run, listed: see scripts/judge.py) applies to the call.
#   pelmora_gtest_fresh: empties that folder (before a step whose programs it collects).
#   pelmora_record KIND NAME CODE REPORTS LOG [FLAGS]: a line of runs.tsv as it stands.
#   pelmora_script NAME CODE FOLDER LOG: a script run whose reports are in FOLDER.
#   pelmora_counts_summary: the judge's summary of everything recorded; returns 1 when
#     something failed.
pelmora_counts_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
pelmora_reports=${PELMORA_REPORTS:-$pelmora_counts_root/build/reports/$(basename "$0" .sh)}
# Taken: a script that this one starts reports into a folder of its own (the default, or
# what this one names for it), never into this one's runs.tsv; pelmora_script records it.
unset PELMORA_REPORTS
mkdir -p "$pelmora_reports"
pelmora_reports=$(cd "$pelmora_reports" && pwd)
: >"$pelmora_reports/runs.tsv"
rm -f "$pelmora_reports/steps.xml"
pelmora_steps=()
pelmora_judge_flags=""
pelmora_gtest_runs=0
pelmora_title=$(basename "$0" .sh)
# Python 3: python3 here; on Windows, where python3 may be only the store's alias, python.
pelmora_python=python3
python3 -c '' 2>/dev/null || pelmora_python=python

# A path as the Windows programs take it: absolute, with backslashes.
pelmora_counts_windows_path() {
  case "$(uname -s)" in
    MINGW* | MSYS* | CYGWIN*) cygpath -aw "$1" ;;
    *) echo "Z:$(realpath -m "$1" | tr / '\\')" ;;
  esac
}
# A path relative to the reports folder where it lies inside it (an artifact can be judged
# again elsewhere), else absolute.
pelmora_counts_relative() {
  local path
  path=$(realpath -m "$1")
  case "$path" in
    "$pelmora_reports"/*) echo "${path#"$pelmora_reports"/}" ;;
    *) echo "$path" ;;
  esac
}

pelmora_gtest_drop=$pelmora_reports/gtest-drop
pelmora_gtest_fresh() {
  rm -rf "$pelmora_gtest_drop"
  mkdir -p "$pelmora_gtest_drop"
}
pelmora_gtest_fresh
GTEST_OUTPUT="xml:$(pelmora_counts_windows_path "$pelmora_gtest_drop")\\"
TEST_PREMATURE_EXIT_FILE="$(pelmora_counts_windows_path "$pelmora_gtest_drop/premature")"
export GTEST_OUTPUT TEST_PREMATURE_EXIT_FILE

pelmora_record() {  # pelmora_record KIND NAME CODE REPORTS LOG [FLAGS]
  local log=""
  [ -z "$5" ] || log=$(pelmora_counts_relative "$5")
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "${2//$'\t'/ }" "$3" "$4" "$log" "${6:-}" >>"$pelmora_reports/runs.tsv"
}
pelmora_script() {  # pelmora_script NAME CODE FOLDER LOG
  pelmora_record script "$1" "$2" "$(pelmora_counts_relative "$3")" "$4"
}

pelmora_xml_escape() {
  local s=$1
  s=${s//'&'/'&amp;'}
  s=${s//'<'/'&lt;'}
  s=${s//'>'/'&gt;'}
  s=${s//'"'/'&quot;'}
  s=${s//$'\n'/'&#10;'}
  printf '%s' "$s"
}
# steps.xml as the steps stand so far; runs.tsv names it from the first step on.
pelmora_steps_write() {
  ((${#pelmora_steps[@]} == 1)) && pelmora_record steps "$pelmora_title" - steps.xml ""
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n'
    printf '<testsuite name="%s" tests="%d">\n' "$(pelmora_xml_escape "$pelmora_title")" "${#pelmora_steps[@]}"
    printf '%s\n' "${pelmora_steps[@]}"
    printf '</testsuite>\n'
  } >"$pelmora_reports/steps.xml"
}
pelmora_pass() {
  pelmora_steps+=("  <testcase name=\"$(pelmora_xml_escape "$1")\"/>")
  pelmora_steps_write
  echo "ok: $1"
}
pelmora_fail() {
  pelmora_steps+=("  <testcase name=\"$(pelmora_xml_escape "$1")\"><failure message=\"$(pelmora_xml_escape "${2:-failed}")\"/></testcase>")
  pelmora_steps_write
  echo "FAILED: $1"
}
pelmora_skip() {
  pelmora_steps+=("  <testcase name=\"$(pelmora_xml_escape "$1")\"><skipped message=\"$(pelmora_xml_escape "$2")\"/></testcase>")
  pelmora_steps_write
  echo "skipped: $1: $2"
}

pelmora_judge_gtest() {
  local name=$1 log=$2 code=$3 reports=() report kept=() safe
  shift 3
  pelmora_gtest_runs=$((pelmora_gtest_runs + 1))
  safe=$(printf '%s' "$name" | tr -c 'A-Za-z0-9_.-' '-' | cut -c1-60)
  if (($#)); then
    reports=("$@")
  else
    # What the programs of this step wrote through GTEST_OUTPUT, kept under a name of its own.
    local n=0
    for report in "$pelmora_gtest_drop"/*.xml; do
      [ -f "$report" ] || continue
      n=$((n + 1))
      mv "$report" "$pelmora_reports/$pelmora_gtest_runs-$safe-$n.xml"
      reports+=("$pelmora_reports/$pelmora_gtest_runs-$safe-$n.xml")
    done
    ((n)) || reports=("$pelmora_reports/$pelmora_gtest_runs-$safe.xml")
    rm -f "${reports[0]}.premature"
    [ ! -e "$pelmora_gtest_drop/premature" ] || mv "$pelmora_gtest_drop/premature" "${reports[0]}.premature"
    pelmora_gtest_fresh
  fi
  for report in "${reports[@]}"; do kept+=("$(pelmora_counts_relative "$report")"); done
  local joined
  joined=$(IFS='|'; echo "${kept[*]}")
  pelmora_record gtest "$name" "$code" "$joined" "$log" "$pelmora_judge_flags"
  # Its verdict now, for the log; the summary judges it again with the rest.
  pelmora_judge_one
}
# The verdict of the last line of runs.tsv, printed without counts.
pelmora_judge_one() {
  tail -n 1 "$pelmora_reports/runs.tsv" >"$pelmora_reports/last-run.tsv"
  "$pelmora_python" "$pelmora_counts_root/scripts/judge.py" --runs last-run.tsv --no-counts "$pelmora_reports"
  rm -f "$pelmora_reports/last-run.tsv"
}

pelmora_counts_summary() {
  "$pelmora_python" "$pelmora_counts_root/scripts/judge.py" --title "$pelmora_title" "$pelmora_reports"
}
