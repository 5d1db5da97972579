// The check's report: the totals line and the exit code from the lines, and the
// hexadecimal forms of labels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/CheckReport.h"

namespace pelmora::check {
namespace {

struct ExitCase {
  const char* name;
  std::vector<Verdict> verdicts;
  // Handed to ExitCode rather than added as a line, and it outranks the verdicts: NoDesktop holds
  // a Fail, yet ends with 2, not 1.
  bool desktopFound;
  int exitCode;
  // Info lines enter none of the three counts: AllHeld adds four lines, but its totals sum to
  // three.
  const char* totals;
};

// Must stay in the namespace of ExitCase, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class ReportExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ReportExit, CountsTheVerdictsAndEndsWithTheirExitCode) {
  Report report;
  for (const Verdict verdict : GetParam().verdicts) {
    report.Add(verdict, "some-check", "details");
  }
  EXPECT_EQ(report.Totals(), GetParam().totals);
  EXPECT_EQ(report.ExitCode(GetParam().desktopFound), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, ReportExit,
    ::testing::Values(
        ExitCase{"AllHeld", {Verdict::Info, Verdict::Ok, Verdict::Ok, Verdict::Skip}, true, 0, "2 ok, 0 FAIL, 1 skip"},
        ExitCase{
            "OneFailed", {Verdict::Ok, Verdict::Fail, Verdict::Skip, Verdict::Skip}, true, 1, "1 ok, 1 FAIL, 2 skip"},
        ExitCase{"NoDesktop", {Verdict::Info, Verdict::Fail, Verdict::Skip}, false, 2, "0 ok, 1 FAIL, 1 skip"},
        ExitCase{"InfoIsNoFailure", {Verdict::Info, Verdict::Info}, true, 0, "0 ok, 0 FAIL, 0 skip"}),
    [](const ::testing::TestParamInfo<ExitCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ReportLineText, IsTheVerdictWordTheNameAndTheDetails) {
  std::vector<std::string> seen;
  // Add hands each line to this callback, which holds seen by reference, so seen is declared first
  // and outlives the report.
  Report report([&seen](const ReportLine& line) { seen.push_back(Report::TextOf(line)); });
  report.Add(Verdict::Ok, "same-icons", "3 icons");
  report.Add(Verdict::Fail, "put-back", "#1 at (1,2)");
  // Empty details also drop the space before them: the text ends right after the name.
  report.Add(Verdict::Skip, "load-lasts", "");
  report.Add(Verdict::Info, "system", "Windows");
  EXPECT_EQ(seen, (std::vector<std::string>{"ok same-icons 3 icons", "FAIL put-back #1 at (1,2)", "skip load-lasts",
                                            "info system Windows"}));
}

TEST(HexForms, ShowEveryByteAndEveryCodeUnit) {
  EXPECT_EQ(HexBytes("\x82\xb2\x00 A"), "82 b2");  // a literal ends at its zero byte
  // The explicit length keeps the zero byte and the two bytes after it.
  EXPECT_EQ(HexBytes(std::string("\x82\xb2\x00\x20\x41", 5)), "82 b2 00 20 41");
  EXPECT_EQ(HexBytes(""), "");
  // Units are padded to four digits. U+1F363 takes a surrogate pair: 0xF363 above 0x10000 splits
  // into 0x3C and 0x363, giving d83c and df63.
  EXPECT_EQ(HexUnits(u"\u3054A\U0001F363"), "3054 0041 d83c df63");
  EXPECT_EQ(PointText({-12, 4}), "(-12,4)");
}

}  // namespace
}  // namespace pelmora::check
