// The check's decisions over plain reads: what counts as the same icons on both ways, as
// the same slot, as an icon that stands where it was put, as icons that have settled, as
// a load that put the icons back, and as icons back where they stood; whether the moving
// checks can begin, which icon is moved, where it goes and which moves put the icons
// back; where a check that could not begin failed. Each against written-out reads and
// expectations.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check/CheckRules.h"
#include "check/CheckWords.h"

namespace pelmora::check {

bool operator==(const Mismatch& a, const Mismatch& b) { return a.difference == b.difference && a.index == b.index; }

void PrintTo(const Mismatch& m, std::ostream* out) {
  *out << "{" << static_cast<int>(m.difference) << ", #" << m.index << "}";
}

}  // namespace pelmora::check

namespace pelmora {

bool operator==(const IconMove& a, const IconMove& b) { return a.index == b.index && a.x == b.x && a.y == b.y; }

void PrintTo(const IconMove& m, std::ostream* out) { *out << "{#" << m.index << " " << m.x << "," << m.y << "}"; }

}  // namespace pelmora

namespace pelmora::check {
namespace {

// An icon that is there, with its place and its label in both forms.
ReadItem Icon(int x, int y, std::string bytes = "A", std::optional<std::u16string> utf16 = u"A") {
  return {true, {x, y}, std::move(bytes), std::move(utf16)};
}

// An item that the way refused: it went away.
ReadItem Gone() { return {}; }

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// ---- same-icons: the list view's read against the folder view's ----

struct WaysCase {
  const char* name;
  std::vector<ReadItem> listView;
  std::vector<ReadItem> folderView;
  std::vector<Mismatch> expected;
};

void PrintTo(const WaysCase& c, std::ostream* out) { *out << c.name; }

class WaysCompared : public ::testing::TestWithParam<WaysCase> {};

TEST_P(WaysCompared, ListEveryDifferenceInTheOrderOfTheLine) {
  EXPECT_EQ(CompareWays(GetParam().listView, GetParam().folderView), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, WaysCompared,
    ::testing::Values(
        WaysCase{"Same", {Icon(1, 2), Icon(3, 4, "B", u"B")}, {Icon(1, 2), Icon(3, 4, "B", u"B")}, {}},
        WaysCase{"BothEmpty", {}, {}, {}},
        // An item that both refused is no difference.
        WaysCase{"GoneFromBoth", {Gone()}, {Gone()}, {}},
        WaysCase{"GoneFromTheFolderView", {Icon(1, 2)}, {Gone()}, {{Difference::GoneFromSecond, 0}}},
        WaysCase{
            "GoneFromTheListView", {Gone(), Icon(1, 2)}, {Icon(1, 2), Icon(1, 2)}, {{Difference::GoneFromFirst, 0}}},
        // The count comes first; the items that both have are compared all the same.
        WaysCase{
            "CountAndPlace", {Icon(1, 2), Icon(3, 4)}, {Icon(1, 5)}, {{Difference::Count, 0}, {Difference::Place, 0}}},
        // The label, the name and the place of one item, in that order.
        WaysCase{"EverythingOfOneItem",
                 {Icon(0, 0), Icon(1, 2, "\x82\xb2", u"\u3054")},
                 {Icon(0, 0), Icon(2, 1, "\x82\xb2 2", u"\u3054 2")},
                 {{Difference::Label, 1}, {Difference::Name, 1}, {Difference::Place, 1}}},
        // Only the UTF-16 name tells two names apart that the code page spells alike.
        WaysCase{"NameOnly", {Icon(1, 2, "?", u"\u4e02")}, {Icon(1, 2, "?", u"\u4e03")}, {{Difference::Name, 0}}},
        // A way that gives no UTF-16 name differs from one that does.
        WaysCase{"NameMissingOnOneWay", {Icon(1, 2, "A", std::nullopt)}, {Icon(1, 2)}, {{Difference::Name, 0}}},
        WaysCase{"LabelOnly", {Icon(1, 2, "A")}, {Icon(1, 2, "a")}, {{Difference::Label, 0}}}),
    CaseName<WaysCase>);

// ---- put-back: the icons now against the start ----

struct StartCase {
  const char* name;
  std::vector<ReadItem> now;
  std::vector<ReadItem> start;
  std::vector<Mismatch> expected;
  std::vector<IconMove> movesBack;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartCompared : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartCompared, FindsTheIconsElsewhereAndTheMovesThatPutThemBack) {
  EXPECT_EQ(CompareWithStart(GetParam().now, GetParam().start), GetParam().expected);
  EXPECT_EQ(MovesBack(GetParam().now, GetParam().start), GetParam().movesBack);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, StartCompared,
    ::testing::Values(
        StartCase{"AllBack", {Icon(1, 2), Icon(3, 4)}, {Icon(1, 2), Icon(3, 4)}, {}, {}},
        StartCase{
            "OneMoved", {Icon(1, 2), Icon(9, 9)}, {Icon(1, 2), Icon(3, 4)}, {{Difference::Place, 1}}, {{1, 3, 4}}},
        // The label plays no part: an icon is back when it stands where it stood.
        StartCase{"RenamedButBack", {Icon(1, 2, "B", u"B")}, {Icon(1, 2)}, {}, {}},
        // An icon that went away, or came, is not where it stood, and cannot be moved back.
        StartCase{"WentAway", {Gone(), Icon(3, 4)}, {Icon(1, 2), Icon(3, 4)}, {{Difference::Place, 0}}, {}},
        StartCase{"Came", {Icon(1, 2)}, {Gone()}, {{Difference::Place, 0}}, {}},
        StartCase{"NeitherThere", {Gone()}, {Gone()}, {}, {}},
        StartCase{"OneMore", {Icon(1, 2), Icon(7, -8)}, {Icon(1, 2)}, {{Difference::Count, 0}}, {}},
        StartCase{"SeveralMovedInItemOrder",
                  {Icon(0, 0), Icon(5, 5), Icon(2, 2), Icon(-1, 6)},
                  {Icon(1, 1), Icon(5, 5), Icon(3, 3), Icon(-1, -6)},
                  {{Difference::Place, 0}, {Difference::Place, 2}, {Difference::Place, 3}},
                  {{0, 1, 1}, {2, 3, 3}, {3, -1, -6}}}),
    CaseName<StartCase>);

// ---- load-lasts: the icons after the load against the saved ones ----

struct LoadCase {
  const char* name;
  std::vector<ReadItem> now;
  std::vector<ReadItem> saved;
  std::vector<Mismatch> expected;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class LoadComparedWithSaved : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadComparedWithSaved, FindsTheIconsAwayFromTheirSavedPlaces) {
  EXPECT_EQ(CompareWithSaved(GetParam().now, GetParam().saved), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LoadComparedWithSaved,
    ::testing::Values(
        LoadCase{"AllAtTheirPlaces", {Icon(1, 2, "A"), Icon(3, 4, "B", u"B")}, {Icon(1, 2), Icon(3, 4, "B", u"B")}, {}},
        LoadCase{"OneAway",
                 {Icon(1, 2), Icon(9, 9, "B", u"B")},
                 {Icon(1, 2), Icon(3, 4, "B", u"B")},
                 {{Difference::Place, 1}}},
        // A load puts each icon of a shared name back at its own place: the
        // second one at the first one's place is away from its own.
        LoadCase{"SharedNameAtTheFirstOnesPlace",
                 {Icon(1, 2), Icon(1, 2)},
                 {Icon(1, 2), Icon(3, 4)},
                 {{Difference::Place, 1}}},
        LoadCase{"SharedNameEachAtItsOwnPlace",
                 {Icon(1, 2), Icon(3, 4), Icon(5, 6, "?", u"\u4e02"), Icon(7, 8, "?", u"\u4e02")},
                 {Icon(1, 2), Icon(3, 4), Icon(5, 6, "?", u"\u4e02"), Icon(7, 8, "?", u"\u4e02")},
                 {}},
        // An item gone from either read is not compared; nor are items past the shorter read.
        LoadCase{"GoneOrPastTheEnd",
                 {Gone(), Icon(9, 9, "B", u"B"), Icon(8, 8, "C", u"C")},
                 {Icon(1, 2), Icon(3, 4, "B", u"B")},
                 {{Difference::Place, 1}}}),
    CaseName<LoadCase>);

// ---- same-slot: two slot files' bytes ----

struct SlotsCase {
  const char* name;
  std::string first;
  std::string second;
  bool same;
  std::size_t firstDifference;
};

void PrintTo(const SlotsCase& c, std::ostream* out) { *out << c.name; }

class SlotsComparedByteForByte : public ::testing::TestWithParam<SlotsCase> {};

TEST_P(SlotsComparedByteForByte, AreTheSameOrSayWhereTheyFirstDiffer) {
  const SlotsCompared compared = CompareSlots(GetParam().first, GetParam().second);
  EXPECT_EQ(compared.same, GetParam().same);
  if (!GetParam().same) {
    EXPECT_EQ(compared.firstDifference, GetParam().firstDifference);
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, SlotsComparedByteForByte,
                         ::testing::Values(SlotsCase{"Same", std::string("\x01\x00\x82\xb2", 4),
                                                     std::string("\x01\x00\x82\xb2", 4), true, 0},
                                           SlotsCase{"BothEmpty", "", "", true, 0},
                                           SlotsCase{"DifferInTheMiddle", std::string("\x01\x00\x82\xb2", 4),
                                                     std::string("\x01\x00\x82\xb3", 4), false, 3},
                                           SlotsCase{"DifferAtTheFirstByte", "abc", "xbc", false, 0},
                                           // Where one begins the other, they differ where the shorter ends.
                                           SlotsCase{"OneLonger", "abc", "abc 2", false, 3},
                                           SlotsCase{"OneEmpty", "", "a", false, 0}),
                         CaseName<SlotsCase>);

// ---- move-lasts: where an icon stands against the place it was put ----

struct StandingCase {
  const char* name;
  std::optional<IconPoint> now;
  IconPoint place;
  Standing expected;
};

void PrintTo(const StandingCase& c, std::ostream* out) { *out << c.name; }

class IconStanding : public ::testing::TestWithParam<StandingCase> {};

TEST_P(IconStanding, IsAtThePlaceElsewhereOrUnreadable) {
  EXPECT_EQ(StandingOf(GetParam().now, GetParam().place), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Places, IconStanding,
                         ::testing::Values(StandingCase{"At", IconPoint{300, -40}, {300, -40}, Standing::At},
                                           StandingCase{"OtherX", IconPoint{301, -40}, {300, -40}, Standing::Elsewhere},
                                           StandingCase{"OtherY", IconPoint{300, 40}, {300, -40}, Standing::Elsewhere},
                                           StandingCase{"Unreadable", std::nullopt, {300, -40}, Standing::Unreadable}),
                         CaseName<StandingCase>);

// ---- settling after a refresh ----

struct SettleCase {
  const char* name;
  std::vector<ReadItem> before;
  std::vector<ReadItem> after;
  bool settled;
};

void PrintTo(const SettleCase& c, std::ostream* out) { *out << c.name; }

class IconsSettled : public ::testing::TestWithParam<SettleCase> {};

TEST_P(IconsSettled, WhenTwoReadsAgreeOnEveryPlace) {
  EXPECT_EQ(SamePlaces(GetParam().before, GetParam().after), GetParam().settled);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, IconsSettled,
    ::testing::Values(SettleCase{"Same", {Icon(1, 2), Gone()}, {Icon(1, 2), Gone()}, true},
                      // Positions reads carry no labels: only the places count.
                      SettleCase{"LabelsPlayNoPart", {Icon(1, 2, "A")}, {Icon(1, 2, "B", u"B")}, true},
                      SettleCase{"OneStillMoving", {Icon(1, 2), Icon(3, 4)}, {Icon(1, 2), Icon(3, 5)}, false},
                      SettleCase{"OneWentAway", {Icon(1, 2)}, {Gone()}, false},
                      SettleCase{"OneMore", {Icon(1, 2)}, {Icon(1, 2), Icon(3, 4)}, false}),
    CaseName<SettleCase>);

struct SettlingCase {
  const char* name;
  DesktopRead after;
  unsigned elapsedMs;
  // How the wait ends, or nothing when it reads again.
  std::optional<SettleEnd> end;
  Reply reply = Reply::Done;
};

void PrintTo(const SettlingCase& c, std::ostream* out) { *out << c.name; }

class SettleWait : public ::testing::TestWithParam<SettlingCase> {};

TEST_P(SettleWait, EndsWhenTwoReadsAgreeOrOneFailsOrTimeIsUp) {
  const DesktopRead before{Reply::Done, {Icon(1, 2), Icon(3, 4)}};
  const std::optional<Settling> settling = SettlingAfter(before, GetParam().after, GetParam().elapsedMs);
  ASSERT_EQ(settling.has_value(), GetParam().end.has_value());
  if (settling) {
    EXPECT_EQ(settling->end, *GetParam().end);
    EXPECT_EQ(settling->reply, GetParam().reply);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, SettleWait,
    ::testing::Values(
        SettlingCase{"Agrees", {Reply::Done, {Icon(1, 2), Icon(3, 4)}}, 200, SettleEnd::Settled},
        // Agreeing reads settle the icons also when the time is up.
        SettlingCase{"AgreesLate", {Reply::Done, {Icon(1, 2), Icon(3, 4)}}, kSettleLimitMs, SettleEnd::Settled},
        SettlingCase{"StillMoving", {Reply::Done, {Icon(1, 2), Icon(3, 5)}}, kSettleLimitMs - 1, std::nullopt},
        SettlingCase{"TimeIsUp", {Reply::Done, {Icon(1, 2), Icon(3, 5)}}, kSettleLimitMs, SettleEnd::StillMoving},
        SettlingCase{"Unanswered", {Reply::NoAnswer, {}}, 200, SettleEnd::Unreadable, Reply::NoAnswer},
        SettlingCase{"Unreadable", {Reply::Unreadable, {}}, 200, SettleEnd::Unreadable, Reply::Unreadable}),
    CaseName<SettlingCase>);

// ---- whether the moving checks can begin ----

// Every condition that blocks, each with all that come after it blocking too: the first
// one in the order is the reason given.
TEST(MovingChecks, BeginOrSayTheFirstReasonWhyNot) {
  const struct {
    const char* name;
    MoveConditions conditions;
    MoveBlock expected;
  } cases[] = {
      {"CanBegin", {false, false, Reply::Done, 3, false, true}, MoveBlock::None},
      {"ReadOnly", {true, true, Reply::NoAnswer, 0, true, false}, MoveBlock::ReadOnly},
      {"ShellSilent", {false, true, Reply::NoAnswer, 0, true, false}, MoveBlock::ShellSilent},
      {"NotRead", {false, false, Reply::Unreadable, 0, true, false}, MoveBlock::NotRead},
      {"NoIcon", {false, false, Reply::Done, 0, true, false}, MoveBlock::NoIcon},
      {"ArrangesItself", {false, false, Reply::Done, 3, true, false}, MoveBlock::ArrangesItself},
      {"NoFreePlace", {false, false, Reply::Done, 3, false, false}, MoveBlock::NoFreePlace},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WhyNotMove(c.conditions), c.expected) << c.name;
  }
}

// ---- where the moved icon goes ----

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

// ---- the icon that the moving checks move ----

struct TargetCase {
  const char* name;
  std::vector<ReadItem> items;
  std::size_t target;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class MovedIcon : public ::testing::TestWithParam<TargetCase> {};

TEST_P(MovedIcon, IsTheFirstThereWhoseNameNoEarlierIconHas) {
  EXPECT_EQ(TargetIcon(GetParam().items), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, MovedIcon,
    ::testing::Values(TargetCase{"First", {Icon(1, 2), Icon(3, 4, "B", u"B")}, 0},
                      TargetCase{"FirstGone", {Gone(), Icon(3, 4)}, 1},
                      // The first icon that is there repeats no earlier one, whatever follows.
                      TargetCase{"FirstThere", {Gone(), Icon(1, 2), Icon(3, 4), Icon(5, 6, "B", u"B")}, 1},
                      TargetCase{"NoneThere", {Gone(), Gone()}, 0}),
    CaseName<TargetCase>);

TEST(RepeatedNames, NeedTheSameBytesAndTheSameUtf16NameOfAnEarlierIconThatIsThere) {
  const std::vector<ReadItem> items = {Icon(0, 0, "?", u"\u4e02"),   Icon(0, 0, "?", u"\u4e03"),
                                       Icon(0, 0, "?", u"\u4e02"),   Gone(),
                                       Icon(0, 0, "", std::nullopt), Icon(0, 0, "", std::nullopt)};
  const std::vector<bool> expected = {false, false, true, false, false, true};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(RepeatsName(items, i), expected[i]) << "item " << i;
  }
}

TEST(NotBegunChecks, FailOnExplorersDesktopOfVistaOrLaterUnlessTheTesterChoseReadsOnly) {
  struct Case {
    const char* what;
    DesktopHolder holder;
    bool readsOnly;
    bool fails;
  };
  const Case cases[] = {
      {"Windows 10, Explorer", {10, "C:\\Windows\\explorer.exe"}, false, true},
      {"Windows Vista, Explorer", {6, "C:\\Windows\\explorer.exe"}, false, true},
      {"the name in another case", {10, "C:\\WINDOWS\\Explorer.EXE"}, false, true},
      {"the tester chose reads only", {10, "C:\\Windows\\explorer.exe"}, true, false},
      {"Windows XP, Explorer: no folder view to be had", {5, "C:\\WINDOWS\\explorer.exe"}, false, false},
      {"the tests' stand-in desktop", {10, "Z:\\build\\standin-desktop.exe"}, false, false},
      {"another shell", {10, "C:\\Program Files\\Shell\\myexplorer.exe"}, false, false},
      {"an owner the system would not name", {10, ""}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NotBegunFails(c.holder, c.readsOnly), c.fails) << c.what;
  }
}

// ---- the words of the decisions ----

TEST(MismatchWords, ListTheFirstFiveAndCountTheRest) {
  EXPECT_EQ(MismatchWords({"a"}), "1 mismatch: a");
  EXPECT_EQ(MismatchWords({"a", "b"}), "2 mismatches: a; b");
  EXPECT_EQ(MismatchWords({"1", "2", "3", "4", "5", "6", "7"}), "7 mismatches: 1; 2; 3; 4; 5; and 2 more");
}

TEST(MismatchWords, NameEachDifferenceWithWhatBothReadsGave) {
  const std::vector<ReadItem> listView = {Icon(1, 2, "\x82\xb2", u"\u3054"), Icon(3, 4)};
  const std::vector<ReadItem> folderView = {Icon(1, 3, "\x82\xb2 2", u"\u3054 2")};
  EXPECT_EQ(WaysMismatchWords(CompareWays(listView, folderView), listView, folderView, {"\u3054", "A"}),
            "4 mismatches: count: list view 2, folder view 1; #0 8-bit label: LVM_GETITEMA [82 b2], folder view "
            "[82 b2 20 32]; #0 UTF-16 name: LVM_GETITEMW [3054], folder view [3054 0020 0032]; #0 \"\u3054\" "
            "position: list view (1,2), folder view (1,3)");
  const std::vector<ReadItem> start = {Icon(1, 2), Icon(3, 4)};
  const std::vector<ReadItem> now = {Icon(1, 2), Icon(5, 6), Icon(7, 8)};
  EXPECT_EQ(StartMismatchWords(CompareWithStart(now, start), now, start, {"A", "B"}),
            "2 mismatches: count: 2 at the start, 3 now; #1 \"B\" at (5,6), stood at (3,4)");
  EXPECT_EQ(SlotsDifferWords("abc", "abd", CompareSlots("abc", "abd")),
            "the list view's save has 3 bytes, the folder view's 3; first difference at byte 2: list view [63], "
            "folder view [64]");
}

}  // namespace
}  // namespace pelmora::check
