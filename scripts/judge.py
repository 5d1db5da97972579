#!/usr/bin/env python3
"""The one judge of a test run: reads the reports a run left and prints what passed, what
skipped (with its reason) and what failed (with its message), ending with the line
"N passed, N failed, N skipped". Exit code 0 when nothing failed, 1 when something did,
2 for a wrong call.

    scripts/judge.py [--allow ALLOWED] [--title TITLE] [--quiet] FOLDER...

Each FOLDER holds runs.tsv, one line per thing that ran, tab-separated:

    KIND  NAME  EXIT-CODE  REPORTS  LOG  FLAGS

KIND is one of
    gtest   a GoogleTest program: REPORTS its XML reports (--gtest_output=xml, or the
            GTEST_OUTPUT variable), separated by "|", empty when it wrote none; a file
            REPORT.premature beside the first, or LOG.premature, is gtest's premature-exit
            file (TEST_PREMATURE_EXIT_FILE) left by a crash;
    ctest   a ctest run: REPORTS its --output-junit file, and the folder (ending in "/")
            where its GoogleTest programs wrote their own reports, if any: a program that
            ctest passed is then judged by the tests of its report;
    steps   a script's own steps (tests/scripts/counts.sh): REPORTS its JUnit file;
    script  a script with reports of its own: REPORTS the folder with its runs.tsv.
EXIT-CODE is the program's or the script's ("-" for none), LOG its output (both may be
empty), paths relative to FOLDER. FLAGS, comma-separated:
    must-run  a skipped test fails unless ALLOWED (scripts/may-skip.tsv) names the test
              (NAME/Suite.Test) with its reason: it must run here;
    listed    a skipped test fails unless ALLOWED names the test or its program (NAME);
    some-ran  a program whose every test skipped fails unless ALLOWED names it.

Whatever it printed, a program fails that exited with another code than 0, wrote no report,
left its premature-exit file, wrote a report that ends early (not whole XML, or fewer tests
than its header counts) or ran no test. Counts are of test cases (a ctest test without a
report of its own counts once), plus one failure for each program that failed as a whole.

On a GitHub runner ($GITHUB_STEP_SUMMARY set) the summary is also appended to the job's
summary page. The reports of a downloaded artifact can be judged again the same way.
"""
import argparse
import fnmatch
import os
import sys
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))


@dataclass
class Verdict:
    passed: int = 0
    failed: int = 0
    skipped: int = 0
    lines: list = field(default_factory=list)  # (kind, text): ok, skipped, FAILED

    def ok(self, text):
        self.lines.append(("ok", text))

    def skip(self, name, reason):
        self.skipped += 1
        self.lines.append(("skipped", f"{name}: {reason}"))

    def fail(self, name, message, count=True):
        if count:
            self.failed += 1
        self.lines.append(("FAILED", f"{name}: {message}"))


def first_lines(text, n=3):
    lines = [line.strip() for line in (text or "").replace("\r", "").split("\n") if line.strip()]
    # gtest's messages start with the file and line, then what went wrong.
    return " / ".join(lines[:n]) if lines else "(no message)"


def read_allowed(path):
    allowed = {}
    if not path or not os.path.isfile(path):
        return allowed
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            name, _, reason = line.partition("\t")
            allowed[name] = reason or "(no reason given)"
    return allowed


def allowed_reason(allowed, key):
    """The reason the allow-list gives for KEY: its own row, or a row whose * stands for any
    text (a whole suite: PROGRAM/Suite.*)."""
    if key in allowed:
        return allowed[key]
    for pattern, reason in allowed.items():
        if "*" in pattern and fnmatch.fnmatchcase(key, pattern):
            return reason
    return None


def tail(path, n=15):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().replace("\r", "").splitlines()
    except OSError:
        return []
    return lines[-n:]


class ReportError(Exception):
    pass


def parse(path):
    """The test cases of a GoogleTest or JUnit report: (suite, name, outcome, message),
    outcome passed, failed or skipped; raises ReportError when the report is not whole."""
    try:
        root = ET.parse(path).getroot()
    except FileNotFoundError:
        raise ReportError(f"no report {os.path.basename(path)}")
    except ET.ParseError as error:
        raise ReportError(f"its report ends early or is no XML ({os.path.basename(path)}: {error})")
    cases = []
    suites = [root] if root.tag == "testsuite" else root.findall("testsuite")
    for suite in suites:
        for case in suite.findall("testcase"):
            status = case.get("status", "run")
            result = case.get("result", "")
            if status in ("notrun", "disabled") and case.find("skipped") is None:
                continue  # filtered out or disabled: not asked to run
            if result == "suppressed":
                continue
            name = case.get("name", "?")
            classname = case.get("classname") or suite.get("name", "")
            if case.get("value_param") is not None:
                name += f", where GetParam() = {case.get('value_param')}"
            if case.get("type_param") is not None:
                name += f", where TypeParam = {case.get('type_param')}"
            failures = case.findall("failure") + case.findall("error")
            skipped = case.find("skipped")
            if failures:
                message = " // ".join(first_lines(f.get("message") or f.text) for f in failures)
                out = case.find("system-out")
                if out is not None and out.text:
                    # ctest's message is only "Failed" or "Timeout": the output's end says more.
                    message += " / " + " / ".join([l.strip() for l in out.text.splitlines() if l.strip()][-2:])
                cases.append((classname, name, "failed", message))
            elif skipped is not None or result == "skipped" or status == "notrun":
                reason = "(no reason given)"
                if skipped is not None:
                    reason = first_lines(skipped.get("message") or skipped.text)
                    # gtest puts the file and line first; the reason follows it.
                    parts = reason.split(" / ", 1)
                    if len(parts) == 2 and ":" in parts[0] and " " not in parts[0].strip():
                        reason = parts[1]
                cases.append((classname, name, "skipped", reason))
            else:
                cases.append((classname, name, "passed", ""))
    # A header that counts more tests than the report holds: the writer stopped early.
    counted = root.get("tests")
    held = sum(1 for suite in suites for _ in suite.findall("testcase"))
    if counted is not None and counted.isdigit() and int(counted) > held:
        raise ReportError(f"its report ends early: {held} of the {counted} tests its header counts")
    return cases


def judge_folder(folder, allowed, verdict, prefix="", runs_name="runs.tsv"):
    runs = os.path.join(folder, runs_name)
    if not os.path.isfile(runs):
        verdict.fail(prefix.rstrip(": ") or folder, f"no runs.tsv in {folder}: nothing was recorded")
        return
    with open(runs, encoding="utf-8") as f:
        entries = [line.rstrip("\r\n").split("\t") for line in f if line.strip()]
    if not entries:
        verdict.fail(prefix.rstrip(": ") or folder, "nothing ran")
    for entry in entries:
        entry += [""] * (6 - len(entry))
        kind, name, code, reports, log, flags = entry[:6]
        # A script's own steps are named by the script that holds them, not by their group.
        shown = prefix + name if kind != "steps" else prefix.rstrip(": ")
        judge_entry(folder, allowed, verdict, shown, kind, code, reports, log, set(flags.split(",")) - {""})


def path_in(folder, path):
    return path if os.path.isabs(path) else os.path.join(folder, path)


def judge_entry(folder, allowed, verdict, name, kind, code, reports, log, flags):
    log = path_in(folder, log) if log else ""
    code_text = code if code not in ("", "-") else None
    said_code = f" (exit code {code_text})" if code_text is not None else ""

    def show_log():
        for line in tail(log):
            verdict.lines.append(("", "    | " + line))

    if kind == "script":
        before = verdict.failed
        judge_folder(path_in(folder, reports), allowed, verdict, prefix=name + ": ")
        if code_text not in (None, "0") and verdict.failed == before:
            verdict.fail(name, f"ended with exit code {code_text}, though its reports hold no failure")
            show_log()
        return
    files = [path_in(folder, r) for r in reports.split("|") if r and not r.endswith("/")]
    # A ctest run's folder of its programs' own reports (GTEST_OUTPUT=xml:FOLDER/).
    gtest_folders = [path_in(folder, r) for r in reports.split("|") if r.endswith("/")]
    if kind not in ("gtest", "ctest", "steps"):
        verdict.fail(name, f"unknown kind {kind!r} in runs.tsv")
        return
    if kind == "gtest":
        premature = [p for p in [files[0] + ".premature" if files else "", log + ".premature" if log else ""] if p]
        if any(os.path.exists(p) for p in premature):
            verdict.fail(name, f"crashed: gtest's premature-exit file is left (exit code {code_text})")
            show_log()
            return
    if not files:
        verdict.fail(name, f"wrote no report{said_code}: it crashed, hung or never started")
        show_log()
        return
    cases = []
    try:
        for path in files:
            cases += parse(path)
    except ReportError as error:
        verdict.fail(name, f"{error}{said_code}")
        show_log()
        return
    if gtest_folders and kind == "ctest":
        # A program that ctest passed and that wrote its own report is judged by its tests.
        expanded = []
        for suite, test, outcome, message in cases:
            own = os.path.join(gtest_folders[0], test + ".xml")
            if outcome != "passed" or not os.path.isfile(own):
                expanded.append((suite, test, outcome, message))
                continue
            try:
                inner = parse(own)
            except ReportError as error:
                expanded.append((suite, test, "failed", str(error)))
                continue
            if not inner:
                expanded.append((suite, test, "failed", "ran no test"))
            for inner_suite, inner_test, inner_outcome, inner_message in inner:
                expanded.append(("", f"{test}/{inner_suite}.{inner_test}", inner_outcome, inner_message))
        cases = expanded
    if not cases:
        verdict.fail(name, f"ran no test{said_code}")
        show_log()
        return
    good = bad = none = 0
    for suite, test, outcome, message in cases:
        full = f"{suite}.{test}" if suite and kind != "ctest" and kind != "steps" else test
        # A test of a program: PROGRAM/Suite.Test; a step of a script: SCRIPT: step.
        shown = full if not name else f"{name}: {full}" if kind == "steps" else f"{name}/{full}"
        if outcome == "passed":
            good += 1
            if kind == "steps":
                verdict.ok(shown)
        elif outcome == "failed":
            bad += 1
            verdict.fail(shown, message)
        else:
            plain = f"{suite}.{test.split(',')[0]}" if suite and kind == "gtest" else test
            test_reason = allowed_reason(allowed, f"{name}/{plain}")
            reason = test_reason or allowed.get(name)
            if "must-run" in flags and test_reason is None:
                bad += 1
                verdict.fail(shown, f"skipped where it must run: {message}")
            elif "listed" in flags and reason is None:
                bad += 1
                verdict.fail(shown, f"skipped, which scripts/may-skip.tsv does not allow: {message}")
            else:
                none += 1
                verdict.skip(shown, message if reason is None else f"{message} (allowed: {reason})")
    verdict.passed += good
    if code_text not in (None, "0") and bad == 0:
        verdict.fail(name, f"exit code {code_text}, though its report holds no failed test")
        show_log()
        bad = 1
    if "some-ran" in flags and good == 0 and bad == 0 and allowed.get(name) is None:
        verdict.fail(name, f"every test skipped ({none}): it must run here")
        bad = 1
    if bad == 0 and kind != "steps":
        verdict.ok(f"{name} ({good} passed" + (f", {none} skipped)" if none else ")"))


def main():
    # Names and messages hold any script: on Windows, where the output's own encoding may be
    # a code page that cannot spell them, they go out as UTF-8.
    sys.stdout.reconfigure(encoding="utf-8", errors="replace")
    parser = argparse.ArgumentParser(description="Judges a test run from its reports.")
    parser.add_argument("--allow", default=os.path.join(HERE, "may-skip.tsv"))
    parser.add_argument("--title", default="")
    parser.add_argument("--quiet", action="store_true", help="only the skips, the failures and the counts")
    parser.add_argument("--runs", default="runs.tsv", help="the list of runs in each folder, when not runs.tsv")
    parser.add_argument("--no-counts", action="store_true", help="without the counts' line (one step's verdict)")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    allowed = read_allowed(args.allow)
    verdict = Verdict()
    for folder in args.folders:
        judge_folder(folder, allowed, verdict, runs_name=args.runs)
    out = []
    if args.title:
        out.append(f"--- {args.title} ---")
    for kind, text in verdict.lines:
        if kind == "ok" and args.quiet:
            continue
        out.append(f"{kind}: {text}" if kind else text)
    if not args.no_counts:
        out.append(f"{verdict.passed} passed, {verdict.failed} failed, {verdict.skipped} skipped")
    print("\n".join(out))
    page = os.environ.get("GITHUB_STEP_SUMMARY")
    if page and not args.no_counts:
        with open(page, "a", encoding="utf-8") as f:
            f.write(f"### {args.title or 'Test run'}\n\n```\n" + "\n".join(out) + "\n```\n\n")
    return 1 if verdict.failed else 0


if __name__ == "__main__":
    sys.exit(main())
