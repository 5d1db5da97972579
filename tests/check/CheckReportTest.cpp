// The check's report and its choice of a free place: the totals line and the exit code
// from the lines, the hexadecimal forms of labels, and where an icon may be moved without
// covering another.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "check/CheckReport.h"

namespace pelmora::check {
namespace {

struct ExitCase {
  const char* name;
  std::vector<Verdict> verdicts;
  bool desktopFound;
  int exitCode;
  const char* totals;
};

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
  Report report([&seen](const ReportLine& line) { seen.push_back(Report::TextOf(line)); });
  report.Add(Verdict::Ok, "same-icons", "3 icons");
  report.Add(Verdict::Fail, "put-back", "#1 at (1,2)");
  report.Add(Verdict::Skip, "load-lasts", "");
  report.Add(Verdict::Info, "system", "Windows");
  EXPECT_EQ(seen, (std::vector<std::string>{"ok same-icons 3 icons", "FAIL put-back #1 at (1,2)", "skip load-lasts",
                                            "info system Windows"}));
}

TEST(HexForms, ShowEveryByteAndEveryCodeUnit) {
  EXPECT_EQ(HexBytes("\x82\xb2\x00 A"), "82 b2");  // a literal ends at its zero byte
  EXPECT_EQ(HexBytes(std::string("\x82\xb2\x00\x20\x41", 5)), "82 b2 00 20 41");
  EXPECT_EQ(HexBytes(""), "");
  EXPECT_EQ(HexUnits(u"\u3054A\U0001F363"), "3054 0041 d83c df63");
  EXPECT_EQ(PointText({-12, 4}), "(-12,4)");
}

struct PlaceCase {
  const char* name;
  std::vector<IconPoint> icons;
  Area area;
  std::optional<IconPoint> place;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class FreePlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FreePlaces, LieOnTheDisplayOneSpacingAwayFromEveryIcon) {
  const Spacing spacing{75, 70};
  const std::optional<IconPoint> place = FreePlace(GetParam().icons, GetParam().area, spacing);
  ASSERT_EQ(place.has_value(), GetParam().place.has_value());
  if (!place) {
    return;
  }
  EXPECT_EQ(place->x, GetParam().place->x);
  EXPECT_EQ(place->y, GetParam().place->y);
  for (const IconPoint& icon : GetParam().icons) {
    EXPECT_TRUE(std::abs(icon.x - place->x) >= spacing.x || std::abs(icon.y - place->y) >= spacing.y);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, FreePlaces,
    ::testing::Values(PlaceCase{"EmptyDesktopBottomRight", {}, {0, 0, 1024, 768}, IconPoint{949, 698}},
                      // An icon just short of a spacing away in both directions covers the corner.
                      PlaceCase{"CornerTakenGoesUp", {{900, 650}}, {0, 0, 1024, 768}, IconPoint{949, 558}},
                      PlaceCase{"OneSpacingAwayIsFree", {{874, 698}}, {0, 0, 1024, 768}, IconPoint{949, 698}},
                      PlaceCase{"OriginOfTheDisplayMoved", {}, {200, 100, 300, 200}, IconPoint{425, 230}},
                      PlaceCase{"FullDisplay", {{0, 0}, {75, 0}, {0, 70}, {75, 70}}, {0, 0, 150, 140}, std::nullopt},
                      PlaceCase{"DisplaySmallerThanAnIcon", {}, {0, 0, 60, 60}, std::nullopt}),
    [](const ::testing::TestParamInfo<PlaceCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace pelmora::check
