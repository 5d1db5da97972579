// pelmora-check.exe against the stand-in desktop, each in a process of its own, as a
// tester runs it: the check's report line by line, its exit code, and what it left on the
// desktop (every icon where it stood, in the list view and in the desktop's own record),
// beside it (no Data folder) and in the temporary folder (nothing).

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FilePathWin32.h"
#include "support/StandInDesktop.h"
#include "support/WindowsProcess.h"

namespace {

using test_support::FileExists;
using test_support::ReadFileBytes;
using test_support::StandInDesktop;
using test_support::StandInDump;
using test_support::StandInOptions;
using test_support::TemporaryFolder;
using test_support::UniqueHandle;

// The checks in the order the report must give them.
const std::vector<std::string> kCheckNames = {"system",
                                              "desktop-found",
                                              "folder-view",
                                              "same-icons",
                                              "same-slot",
                                              "list-view-move-lasts",
                                              "folder-view-move-lasts",
                                              "load-lasts",
                                              "put-back",
                                              "modules"};

// Far more than the check needs, also with a shell that stops answering: a check that
// waits forever is caught here instead of hanging the test run.
constexpr DWORD kOuterLimitMs = 240000;

struct ReportLine {
  std::string verdict;
  std::string name;
  std::string details;
};

struct CheckRun {
  DWORD exitCode = 0;
  std::vector<ReportLine> lines;
  std::string totals;
  std::string text;
  // Whether the check left its temporary folder, or a Data folder beside itself.
  bool temporaryFolderLeft = false;
  bool dataFolderMade = false;
};

// Splits the report file (UTF-8 with a byte-order mark, CR LF) into its lines.
std::vector<std::string> LinesOf(std::string text) {
  const std::string_view bom = "\xEF\xBB\xBF";
  EXPECT_EQ(text.substr(0, bom.size()), bom);
  text.erase(0, bom.size());
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at the end of the report";
    if (end == std::string::npos) {
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Runs a copy of the check, in a folder of its own, to its end.
CheckRun RunCheck(const std::wstring& arguments) {
  const TemporaryFolder folder;
  const std::wstring executable = folder.File(L"pelmora-check.exe");
  if (CopyFileW(test_support::WindowsPath(PELMORA_CHECK_EXE).c_str(), executable.c_str(), TRUE) == FALSE) {
    ADD_FAILURE() << "the check could not be copied";
    return {};
  }
  const std::wstring reportFile = folder.File(L"report.txt");
  test_support::StartedProgram check =
      test_support::StartProgram(executable, arguments + L" --report \"" + reportFile + L"\"");
  CheckRun run;
  if (WaitForSingleObject(check.process.get(), kOuterLimitMs) != WAIT_OBJECT_0) {
    TerminateProcess(check.process.get(), 99);
    ADD_FAILURE() << "the check did not end within " << kOuterLimitMs / 1000 << " s";
    return run;
  }
  GetExitCodeProcess(check.process.get(), &run.exitCode);
  wchar_t temporary[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temporary);
  run.temporaryFolderLeft = FileExists(std::wstring(temporary) + L"pelmora-check-" + std::to_wstring(check.processId));
  run.dataFolderMade = FileExists(folder.File(L"Data"));
  run.text = ReadFileBytes(reportFile);
  std::vector<std::string> lines = LinesOf(run.text);
  if (!lines.empty()) {
    run.totals = lines.back();
    lines.pop_back();
  }
  for (const std::string& line : lines) {
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first + 1);
    run.lines.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                         second == std::string::npos ? "" : line.substr(second + 1)});
  }
  return run;
}

// What one check must report: its verdict word, and a text its details must hold.
struct Expected {
  std::string verdict;
  std::string holds;
  // And the text its details end with; empty: any.
  std::string endsWith = {};
};

struct Case {
  const char* name;
  StandInOptions options;
  const wchar_t* arguments;
  DWORD exitCode;
  // By check name; every check is listed.
  std::map<std::string, Expected> expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Every icon stands where it stood, on screen and in the desktop's own record, so that a
// refresh keeps it there.
void ExpectEveryIconBack(const StandInDump& before, const StandInDump& after) {
  ASSERT_EQ(after.items.size(), before.items.size());
  for (std::size_t i = 0; i < before.items.size(); ++i) {
    EXPECT_EQ(after.items[i].x, before.items[i].x) << "icon " << i;
    EXPECT_EQ(after.items[i].y, before.items[i].y) << "icon " << i;
  }
  ASSERT_EQ(after.remembered.size(), before.remembered.size());
  for (std::size_t i = 0; i < before.remembered.size(); ++i) {
    EXPECT_EQ(after.remembered[i].x, before.remembered[i].x) << "recorded place of icon " << after.remembered[i].index;
    EXPECT_EQ(after.remembered[i].y, before.remembered[i].y) << "recorded place of icon " << after.remembered[i].index;
  }
}

void ExpectReport(const CheckRun& run, const Case& c) {
  SCOPED_TRACE(run.text);
  EXPECT_EQ(run.exitCode, c.exitCode);
  ASSERT_EQ(run.lines.size(), kCheckNames.size());
  int counts[3] = {};
  for (std::size_t i = 0; i < kCheckNames.size(); ++i) {
    const ReportLine& line = run.lines[i];
    EXPECT_EQ(line.name, kCheckNames[i]);
    const Expected& expected = c.expected.at(kCheckNames[i]);
    EXPECT_EQ(line.verdict, expected.verdict) << line.name << " " << line.details;
    EXPECT_NE(line.details.find(expected.holds), std::string::npos) << line.name << ": " << line.details;
    EXPECT_TRUE(line.details.ends_with(expected.endsWith)) << line.name << ": " << line.details;
    counts[0] += line.verdict == "ok";
    counts[1] += line.verdict == "FAIL";
    counts[2] += line.verdict == "skip";
  }
  EXPECT_EQ(run.totals, std::to_string(counts[0]) + " ok, " + std::to_string(counts[1]) + " FAIL, " +
                            std::to_string(counts[2]) + " skip");
  EXPECT_FALSE(run.dataFolderMade) << "the check wrote beside itself";
  EXPECT_FALSE(run.temporaryFolderLeft) << "the check left its temporary folder";
}

class CheckProgram : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP(); }
};

TEST_P(CheckProgram, ReportsEveryCheckInOrderAndLeavesTheDesktopAsItWas) {
  const Case& c = GetParam();
  StandInDesktop desktop(c.options);
  const StandInDump before = desktop.Dump();
  const CheckRun run = RunCheck(c.arguments);
  ExpectReport(run, c);
  const StandInDump after = desktop.Dump();
  ExpectEveryIconBack(before, after);
  if (std::wstring_view(c.arguments).find(L"--read-only") != std::wstring_view::npos) {
    EXPECT_TRUE(after.moves.empty()) << "a read-only check moved an icon through the list view";
    EXPECT_TRUE(after.folderViewMoves.empty()) << "a read-only check moved an icon through the folder view";
  }
}

const Expected kSystem{"info", "Pelmora check"};
const Expected kFound{"ok", "in Progman: Progman"};
// The DLL search restricted at start; from outside the system folders, the folder view's
// proxy that the test prefix registers by its path in the build (tools/shell-proxy), once
// the check has reached the folder view, and nothing else.
const Expected kModulesWithProxy{"info",
                                 "DLL search: the system folder only (SetDefaultDllDirectories); modules from outside "
                                 "the system folders and the side-by-side store: 1: ",
                                 "\\tools\\shell-proxy\\shell-proxy.dll"};
const Expected kModulesNone{"info",
                            "DLL search: the system folder only (SetDefaultDllDirectories); modules from outside the "
                            "system folders and the side-by-side store: none"};

// The stand-in's first default icon, ごみ箱, in the system code page as the report shows
// bytes: "82 b2 82 dd 94 a0" in code page 932.
std::string TrashInHex() {
  const std::string bytes = test_support::InSystemCodePage("\u3054\u307f\u7bb1", "\x82\xb2\x82\xdd\x94\xa0");
  std::string hex;
  for (const char byte : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    if (!hex.empty()) hex += ' ';
    hex += kDigits[static_cast<unsigned char>(byte) >> 4];
    hex += kDigits[static_cast<unsigned char>(byte) & 0xF];
  }
  return hex;
}

INSTANTIATE_TEST_SUITE_P(
    StandIn, CheckProgram,
    ::testing::Values(Case{"Default",
                           StandInOptions::DefaultIcons(),
                           L"--yes",
                           0,
                           {{"system", kSystem},
                            {"desktop-found", kFound},
                            {"folder-view", {"ok", "holds the list view: yes"}},
                            {"same-icons", {"ok", "10 icons"}},
                            {"same-slot", {"ok", "byte for byte the same"}},
                            {"list-view-move-lasts", {"info", "no: "}},
                            {"folder-view-move-lasts", {"ok", "after the refresh still there"}},
                            {"load-lasts", {"ok", "every other icon where it stood"}},
                            {"put-back", {"ok", "put back through the folder view"}},
                            {"modules", kModulesWithProxy}}},
                      Case{"NoFolderView",
                           StandInOptions::DefaultIcons().WithoutFolderView(),
                           L"--yes",
                           0,
                           {{"system", kSystem},
                            {"desktop-found", kFound},
                            {"folder-view", {"skip", "CoCreateInstance(CLSID_ShellWindows) 0x80040154"}},
                            {"same-icons", {"skip", "no folder view"}},
                            {"same-slot", {"skip", "no folder view"}},
                            {"list-view-move-lasts", {"info", "not known"}},
                            {"folder-view-move-lasts", {"skip", "no folder view"}},
                            {"load-lasts", {"ok", "not refreshed"}},
                            {"put-back", {"ok", "put back through the list view"}},
                            {"modules", kModulesNone}}},
                      Case{"AutoArrange",
                           StandInOptions::DefaultIcons().WithAutoArrange(),
                           L"--yes",
                           0,
                           {{"system", kSystem},
                            {"desktop-found", kFound},
                            {"folder-view", {"ok", ""}},
                            {"same-icons", {"ok", ""}},
                            {"same-slot", {"ok", ""}},
                            {"list-view-move-lasts", {"skip", "arranges its icons automatically"}},
                            {"folder-view-move-lasts", {"skip", "arranges its icons automatically"}},
                            {"load-lasts", {"skip", "arranges its icons automatically"}},
                            {"put-back", {"ok", "nothing was moved"}},
                            {"modules", kModulesWithProxy}}},
                      Case{"ReadOnly",
                           StandInOptions::DefaultIcons(),
                           L"--yes --read-only",
                           0,
                           {{"system", kSystem},
                            {"desktop-found", kFound},
                            {"folder-view", {"ok", ""}},
                            {"same-icons", {"ok", ""}},
                            {"same-slot", {"ok", ""}},
                            {"list-view-move-lasts", {"skip", "--read-only"}},
                            {"folder-view-move-lasts", {"skip", "--read-only"}},
                            {"load-lasts", {"skip", "--read-only"}},
                            {"put-back", {"ok", "nothing was moved"}},
                            {"modules", kModulesWithProxy}}},
                      // The first icon, ごみ箱, is "ごみ箱 2" to the folder view: its 8-bit label and its
                      // UTF-16 name differ, and so do the slots.
                      Case{"FolderViewNamesAnIconOtherwise",
                           StandInOptions::DefaultIcons().WithFolderViewRenamingFirst(),
                           L"--yes",
                           1,
                           {{"system", kSystem},
                            {"desktop-found", kFound},
                            {"folder-view", {"ok", ""}},
                            {"same-icons",
                             {"FAIL", "2 mismatches: #0 8-bit label: LVM_GETITEMA [" + TrashInHex() +
                                          "], folder view [" + TrashInHex() + " 20 32]; #0 UTF-16 name"}},
                            {"same-slot", {"FAIL", "first difference at byte"}},
                            {"list-view-move-lasts", {"info", "no: "}},
                            {"folder-view-move-lasts", {"ok", ""}},
                            {"load-lasts", {"ok", ""}},
                            {"put-back", {"ok", ""}},
                            {"modules", kModulesWithProxy}}},
                      Case{"NoDesktop",
                           StandInOptions::DefaultIcons().WithoutWindow(),
                           L"--yes",
                           2,
                           {{"system", {"info", "shell not found"}},
                            {"desktop-found", {"FAIL", "no desktop list view"}},
                            {"folder-view", {"skip", "no desktop"}},
                            {"same-icons", {"skip", "no desktop"}},
                            {"same-slot", {"skip", "no desktop"}},
                            {"list-view-move-lasts", {"skip", "no desktop"}},
                            {"folder-view-move-lasts", {"skip", "no desktop"}},
                            {"load-lasts", {"skip", "no desktop"}},
                            {"put-back", {"skip", "no desktop"}},
                            {"modules", kModulesNone}}}),
    [](const ::testing::TestParamInfo<Case>& caseInfo) { return std::string(caseInfo.param.name); });

// On Windows Vista the search is restricted the older way (some of Vista's shell objects
// are not made after SetDefaultDllDirectories): the check says so, and reads the icons
// through the folder view and the list view as on every other Windows. Here Wine reports
// Vista to the check (the fixture's skip keeps it off a real Windows).
TEST_F(CheckProgram, OnVistaRestrictsTheSearchTheOlderWayAndStillReadsTheFolderView) {
  const test_support::WineVersionOverride vista(L"pelmora-check.exe", L"vista");
  const StandInDesktop desktop(StandInOptions::DefaultIcons());
  const CheckRun run = RunCheck(L"--yes --read-only");
  SCOPED_TRACE(run.text);
  EXPECT_EQ(run.exitCode, 0u);
  std::map<std::string, ReportLine> byName;
  for (const ReportLine& line : run.lines) byName[line.name] = line;
  EXPECT_EQ(byName["folder-view"].verdict, "ok");
  EXPECT_EQ(byName["same-icons"].verdict, "ok");
  EXPECT_EQ(byName["same-slot"].verdict, "ok");
  EXPECT_TRUE(byName["modules"].details.starts_with(
      "DLL search: the current folder taken out (SetDllDirectoryW), the late system DLLs loaded from the system "
      "folder first; "))
      << byName["modules"].details;
}

// A shell that stops answering while the check moves icons: the check ends by its own
// time limits, says what it could not put back, and fails.
// Runs the check with its standard error in a file; the exit code and that text.
std::pair<DWORD, std::string> RunCheckKeepingErrors(const std::wstring& arguments) {
  const TemporaryFolder folder;
  const std::wstring errors = folder.File(L"errors.txt");
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  UniqueHandle errorFile(CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_NE(errorFile.get(), INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = errorFile.get();
  std::wstring commandLine = L"\"" + test_support::WindowsPath(PELMORA_CHECK_EXE) + L"\" " + arguments;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started) ==
      FALSE) {
    ADD_FAILURE() << "the check could not be started: Windows error " << GetLastError();
    return {};
  }
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  DWORD exitCode = 99;
  if (WaitForSingleObject(process.get(), kOuterLimitMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 99);
    ADD_FAILURE() << "the check did not end within " << kOuterLimitMs / 1000 << " s";
  }
  GetExitCodeProcess(process.get(), &exitCode);
  // Closed first: the file is read by a handle of its own.
  errorFile.reset();
  return {exitCode, ReadFileBytes(errors)};
}

TEST(CheckProgramReport, AReportThatCannotBeWrittenWholeFailsTheRunAndSaysSo) {
  if (!test_support::UnderWine()) {
    GTEST_SKIP() << "needs Wine: its drive Z: reaches the Linux device /dev/full, which refuses every write; "
                    "a Windows volume does not fill on demand";
  }
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  StandInDesktop desktop(StandInOptions::DefaultIcons());
  const auto [exitCode, errors] = RunCheckKeepingErrors(L"--yes --read-only --report Z:\\dev\\full");
  // Every check held: only the report failed.
  EXPECT_EQ(exitCode, 1u);
  EXPECT_NE(errors.find("pelmora-check: the report file Z:\\dev\\full could not be written whole (Windows error "),
            std::string::npos)
      << errors;
}

TEST(CheckProgramReport, WritesItsReportIntoAFolderOfAnyNameAndLength) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  StandInDesktop desktop(StandInOptions::DefaultIcons());
  // Hangul, which neither code page 932 nor 1252 spells, in folders past MAX_PATH.
  const TemporaryFolder folder;
  std::wstring deep = folder.File(L"\uD55C\uAE00 \uD3F4\uB354");
  ASSERT_TRUE(CreateDirectoryW(pelmora::FileSystemPath(deep).c_str(), nullptr));
  while (deep.size() <= 300) {
    deep += L"\\" + std::wstring(100, L'a');
    ASSERT_TRUE(CreateDirectoryW(pelmora::FileSystemPath(deep).c_str(), nullptr));
  }
  const std::wstring reportFile = deep + L"\\\u5831\u544A.txt";
  const auto [exitCode, errors] = RunCheckKeepingErrors(L"--yes --read-only --report \"" + reportFile + L"\"");
  EXPECT_EQ(exitCode, 0u) << errors;
  const std::vector<std::string> lines = LinesOf(ReadFileBytes(reportFile));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(" 0 FAIL"), std::string::npos) << lines.back();
}

// The check as a runner runs it on a desktop that arranges its icons by itself: through
// with_arrangement_off its moves run, and afterwards the desktop arranges itself again, so
// that a check without it skips them as before.
TEST(CheckProgramArrangement, ThroughWithArrangementOffTheMovesRunAndTheArrangementComesBack) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  StandInDesktop desktop(StandInOptions::DefaultIcons().WithAutoArrange());
  const TemporaryFolder folder;
  const std::wstring reportFile = folder.File(L"report.txt");
  const DWORD exitCode = test_support::RunProgram(
      test_support::WindowsPath(PELMORA_WITH_ARRANGEMENT_OFF_EXE),
      L"200 \"" + test_support::WindowsPath(PELMORA_CHECK_EXE) + L"\" --yes --report \"" + reportFile + L"\"",
      kOuterLimitMs);
  const std::string text = ReadFileBytes(reportFile);
  SCOPED_TRACE(text);
  EXPECT_EQ(exitCode, 0u);
  const std::vector<std::string> lines = LinesOf(text);
  ASSERT_EQ(lines.size(), kCheckNames.size() + 1);
  EXPECT_EQ(lines.back(), "7 ok, 0 FAIL, 0 skip") << "every move ran";

  const CheckRun after = RunCheck(L"--yes");
  const auto loadLasts = std::find_if(after.lines.begin(), after.lines.end(),
                                      [](const ReportLine& line) { return line.name == "load-lasts"; });
  ASSERT_NE(loadLasts, after.lines.end()) << after.text;
  EXPECT_EQ(loadLasts->verdict, "skip");
  EXPECT_NE(loadLasts->details.find("arranges its icons automatically"), std::string::npos)
      << "the desktop arranges its icons by itself again: " << loadLasts->details;
}

TEST(CheckProgramHang, AShellThatStopsAnsweringDuringTheMovesEndsTheCheckWithThePutBackReported) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  // The folder-view calls that the reading checks make, counted by the stand-in: the
  // calls after them are the moves'.
  int readingCalls = 0;
  {
    StandInDesktop desktop(StandInOptions::DefaultIcons());
    const CheckRun reading = RunCheck(L"--yes --read-only");
    ASSERT_EQ(reading.exitCode, 0u) << reading.text;
    readingCalls = desktop.Dump().folderViewCalls;
    ASSERT_GT(readingCalls, 0);
  }
  // The first folder-view call after them, the folder view's move, is never answered.
  StandInDesktop desktop(StandInOptions::DefaultIcons().WithFolderViewHangAfter(readingCalls));
  const CheckRun run = RunCheck(L"--yes");
  SCOPED_TRACE(run.text);
  EXPECT_EQ(run.exitCode, 1u);
  ASSERT_EQ(run.lines.size(), kCheckNames.size());
  EXPECT_EQ(run.lines[6].name, "folder-view-move-lasts");
  EXPECT_EQ(run.lines[6].verdict, "FAIL");
  EXPECT_NE(run.lines[6].details.find("the move was not carried out: the shell did not answer"), std::string::npos);
  EXPECT_EQ(run.lines[7].name, "load-lasts");
  EXPECT_EQ(run.lines[7].verdict, "skip");
  EXPECT_EQ(run.lines[7].details, "the shell stopped answering");
  EXPECT_EQ(run.lines[8].name, "put-back");
  EXPECT_EQ(run.lines[8].verdict, "FAIL");
  EXPECT_NE(run.lines[8].details.find("could not put back icon #0"), std::string::npos);
  EXPECT_NE(run.lines[8].details.find("the shell did not answer"), std::string::npos);
  EXPECT_FALSE(run.temporaryFolderLeft);
}

}  // namespace
