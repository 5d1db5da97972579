// The program's desktop access against the stand-in desktop's real list view in another
// process: what arrives, what each loop costs in requests and copies, how the label
// record looks on the list view's side, and where moves land.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/ItemRecord.h"
#include "desktop/ListViewRequestsWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "desktop/SystemPlatform.h"
#include "platform/Services.h"
#include "support/StandInDesktop.h"
#include "support/StandsAt.h"

namespace pelmora {

namespace {

using test_support::DesktopIcon;
using test_support::StandInDesktop;
using test_support::StandInDump;
using test_support::StandInOptions;

const std::string kLabel219(219, 'a');
const std::string kLabel220(220, 'b');
const std::string kLabel259(259, 'c');

struct LabelCase {
  DesktopIcon icon;
  // The bytes that the program must receive, in the system code page.
  std::string expected;
};

const std::vector<LabelCase>& LabelCases() {
  static const std::vector<LabelCase> cases = [] {
    std::vector<LabelCase> list;
    const auto add = [&list](std::int32_t x, std::int32_t y, const std::string& label, const std::string& expected) {
      LabelCase c;
      c.icon.x = x;
      c.icon.y = y;
      c.icon.label = label;
      c.expected = expected;
      list.push_back(c);
    };
    add(20, 10, "Documents", "Documents");
    add(20, 100, "\u3054\u307f\u7bb1",
        test_support::InSystemCodePage("\u3054\u307f\u7bb1", "\x82\xB2\x82\xDD\x94\xA0"));  // ごみ箱
    // ソフト表示: in code page 932 two characters whose second byte is a backslash (0x5C).
    add(20, 190, "\u30bd\u30d5\u30c8\u8868\u793a",
        test_support::InSystemCodePage("\u30bd\u30d5\u30c8\u8868\u793a", "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6"));
    add(110, 10, "100% \\\\server\\share %s %d %%", "100% \\\\server\\share %s %d %%");
    add(110, 100, "", "");
    add(110, 190, kLabel219, kLabel219);
    add(200, 10, kLabel220, kLabel220);
    add(200, 100, kLabel259, kLabel259.substr(0, 220));
    return list;
  }();
  return cases;
}

StandInOptions LabelDesktop() {
  StandInOptions options;
  for (const LabelCase& c : LabelCases()) {
    options.icons.push_back(c.icon);
  }
  return options;
}

class ListViewWayTest : public ::testing::Test {
 protected:
  void SetUp() override { PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP(); }

  // Locates the list view as the program does; the code under test is what it finds.
  bool Locate() {
    const FoundDesktop found = LocateShellDesktop(PlatformCodePage(), WayChoice::ListViewOnly);
    platform = found.located.platform;
    view = found.listViewWay;
    return view != nullptr;
  }
  HWND Found() const { return view ? view->WindowForTesting() : nullptr; }

  SystemPlatform platform;
  std::shared_ptr<ListViewWay> view;
};

TEST_F(ListViewWayTest, FindsTheListViewAndReadsCountAndPositions) {
  const StandInDesktop desktop(LabelDesktop());
  EXPECT_TRUE(Locate());
  EXPECT_EQ(platform.PlatformId, 2);
  ASSERT_NE(desktop.ListView(), nullptr);
  ASSERT_EQ(Found(), desktop.ListView());
  const auto count = static_cast<int>(LabelCases().size());
  ASSERT_EQ(view->GetIconCount().value, count);

  const OpenIconBuffer positionBuffer = view->OpenBuffer(IconBuffer::Positions);
  ASSERT_TRUE(positionBuffer.Usable());
  const StandInDump dump = desktop.Dump();
  for (int i = 0; i < count; ++i) {
    const auto [reply, point] = view->GetIconPosition(i);
    EXPECT_EQ(reply, Reply::Done) << "item " << i;
    EXPECT_EQ(point.x, LabelCases()[i].icon.x) << "item " << i;
    EXPECT_EQ(point.y, LabelCases()[i].icon.y) << "item " << i;
    EXPECT_TRUE(test_support::StandsAt(point, dump.items[i].x, dump.items[i].y));
  }
}

struct LabelAnswer {
  const char* name;
  // The list view points the record at text of its own instead of filling the text area.
  bool elsewhere;
};

void PrintTo(const LabelAnswer& answer, std::ostream* out) { *out << answer.name; }

class LabelAnswerTest : public ListViewWayTest, public ::testing::WithParamInterface<LabelAnswer> {};

TEST_P(LabelAnswerTest, LabelsArriveAsCodePageBytesCutTo220AndTerminated) {
  StandInOptions options = LabelDesktop();
  options.labelsElsewhere = GetParam().elsewhere;
  const StandInDesktop desktop(options);
  Locate();
  ASSERT_EQ(view->GetIconCount().value, static_cast<int>(LabelCases().size()));
  const StandInDump dump = desktop.Dump();
  const OpenIconBuffer labelBuffer = view->OpenBuffer(IconBuffer::Labels);
  ASSERT_TRUE(labelBuffer.Usable());
  for (std::size_t i = 0; i < LabelCases().size(); ++i) {
    const std::string label = view->GetIconLabel(static_cast<int>(i)).value;
    EXPECT_EQ(label, LabelCases()[i].expected) << "item " << i;
    // The list view itself holds the same bytes in full.
    EXPECT_EQ(label, dump.items[i].label.substr(0, kCopiedLabelBytes)) << "item " << i;
    // Asked in UTF-16, as a save on this way asks, the same label comes with the name.
    const DesktopAnswer<IconLabel> named = view->GetIconLabelAndName(static_cast<int>(i));
    EXPECT_EQ(named.reply, Reply::Done) << "item " << i;
    EXPECT_EQ(named.value.bytes, label) << "item " << i;
    EXPECT_TRUE(named.value.utf16.has_value()) << "item " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(ListView, LabelAnswerTest,
                         ::testing::Values(LabelAnswer{"InTheTextArea", false}, LabelAnswer{"Elsewhere", true}),
                         [](const ::testing::TestParamInfo<LabelAnswer>& tested) {
                           return std::string(tested.param.name);
                         });

TEST_F(ListViewWayTest, EachReadSendsOneRequestPerItemAndOneCopyEachWay) {
  const StandInDesktop desktop(StandInOptions::DefaultIcons());
  Locate();
  desktop.ResetLog();
  const auto count = static_cast<int>(view->GetIconCount().value);
  ASSERT_EQ(count, 10);
  EXPECT_EQ(desktop.Dump().received.getItemCount, 1);

  // Every item once through one loop's buffer: one copy each way per item.
  const auto readAll = [this, count](IconBuffer which) {
    const bool positions = which == IconBuffer::Positions;
    const OpenIconBuffer buffer = view->OpenBuffer(which);
    ASSERT_TRUE(buffer.Usable());
    for (int i = 0; i < count; ++i) {
      if (positions) {
        view->GetIconPosition(i);
      } else {
        view->GetIconLabel(i);
      }
    }
    const ExchangeTransfers copies =
        (positions ? view->PositionBufferForTesting() : view->LabelBufferForTesting()).shared->TransfersForTesting();
    EXPECT_EQ(copies.toRemote, count);
    EXPECT_EQ(copies.fromRemote, count);
  };
  readAll(IconBuffer::Positions);
  StandInDump dump = desktop.Dump();
  EXPECT_EQ(dump.received.getItemPosition, count);
  EXPECT_EQ(dump.received.getItem, 0);

  readAll(IconBuffer::Labels);
  dump = desktop.Dump();
  EXPECT_EQ(dump.received.getItem, count);
  EXPECT_EQ(dump.received.getItemPosition, count);
  EXPECT_EQ(dump.received.getItemCount, 1);
  EXPECT_EQ(dump.received.setItemPosition, 0);
}

TEST_F(ListViewWayTest, LabelRecordIsLaidOutForTheListViewsProcess) {
  const StandInDesktop desktop(StandInOptions::DefaultIcons());
  Locate();
  desktop.ResetLog();
  const OpenIconBuffer labelBuffer = view->OpenBuffer(IconBuffer::Labels);
  ASSERT_TRUE(labelBuffer.Usable());
  // The record of the stand-in's process, as the shell's: the 64-bit one on 64-bit Windows
  // (also for the 32-bit program), the 32-bit one on 32-bit Windows.
  struct Expected {
    const ItemRecordLayout& record;
    // The fields that the request leaves zero (in the 64-bit record, 20 is the padding
    // before the text pointer).
    std::vector<std::size_t> zeros;
  };
  const Expected expected = desktop.Is64Bit() ? Expected{kItemRecord64, {12, 16, 20, 36, 40, 44, 48, 52}}
                                              : Expected{kItemRecord32, {12, 16, 28, 32, 36}};
  const ItemRecordLayout& record = expected.record;
  EXPECT_EQ(view->TargetForTesting().record, &record);
  // Room for a UTF-16 answer: 260 characters of two bytes.
  EXPECT_EQ(view->LabelBufferForTesting().local.size(), record.size + 2 * 260);
  view->GetIconLabel(3);
  view->GetIconLabel(0);

  const StandInDump dump = desktop.Dump();
  ASSERT_EQ(dump.records.size(), 2u);
  const int items[] = {3, 0};
  for (std::size_t r = 0; r < dump.records.size(); ++r) {
    // The record as the list view found it in its own process.
    const std::vector<std::byte>& bytes = dump.records[r].bytes;
    ASSERT_GE(bytes.size(), record.size);
    EXPECT_EQ(dump.records[r].U32At(record.maskOffset), 1u) << "mask";
    EXPECT_EQ(dump.records[r].U32At(record.itemOffset), static_cast<std::uint32_t>(items[r])) << "iItem";
    EXPECT_EQ(dump.records[r].U32At(record.subItemOffset), 0u) << "iSubItem";
    EXPECT_EQ(ReadRecordTextAddress(bytes, record), dump.records[r].address + record.size)
        << "the text area follows the record";
    EXPECT_EQ(dump.records[r].U32At(record.textMaxOffset), 260u) << "cchTextMax";
    for (const std::size_t zero : expected.zeros) {
      EXPECT_EQ(dump.records[r].U32At(zero), 0u) << "offset " << zero;
    }
  }
}

TEST_F(ListViewWayTest, MovesReachTheListViewAsTheLowSixteenBitsOfEachCoordinate) {
  struct MoveCase {
    std::int32_t x;
    std::int32_t y;
    std::uint32_t lParam;
    std::int32_t landedX;
    std::int32_t landedY;
  };
  const MoveCase cases[] = {
      {-1, 2, 0x0002FFFFu, -1, 2},
      {-1024, 40, 0x0028FC00u, -1024, 40},
      {70000, -70000, 0xEE901170u, 4464, -4464},
      {40000, 5, 0x00059C40u, -25536, 5},
      {300, 200, 0x00C8012Cu, 300, 200},
  };
  StandInOptions options;
  for (int i = 0; i < 5; ++i) {
    options.icons.push_back({10, 10 + 80 * i, "icon " + std::to_string(i)});
  }
  const StandInDesktop desktop(options);
  Locate();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SetIconPosition(view->WindowForTesting(), i, cases[i].x, cases[i].y), Reply::Done) << "item " << i;
  }
  const StandInDump dump = desktop.Dump();
  ASSERT_EQ(dump.moves.size(), 5u);
  // A 32-bit program's lParam is a signed 32-bit number, which reaches a 64-bit list view
  // sign-extended; the point is in its low 32 bits either way.
  const bool widened = sizeof(LPARAM) == 4 && desktop.Is64Bit();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(dump.moves[i].index, i);
    ASSERT_TRUE(dump.moves[i].lParam.has_value()) << "sent as LVM_SETITEMPOSITION";
    const std::uint64_t arrived =
        widened ? static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(cases[i].lParam)))
                : cases[i].lParam;
    EXPECT_EQ(*dump.moves[i].lParam, arrived) << "item " << i;
    EXPECT_EQ(dump.items[i].x, cases[i].landedX) << "item " << i;
    EXPECT_EQ(dump.items[i].y, cases[i].landedY) << "item " << i;
  }
}

struct LocatorCase {
  const char* name;
  StandInOptions options;
  bool found;
};

TEST_F(ListViewWayTest, LocatorWalksTheNtChainWithoutTestsBetweenSearches) {
  const LocatorCase cases[] = {
      {"the shell's arrangement", {}, true},
      {"another title", StandInOptions().WithTitle("Desktop"), true},
      {"no view window", StandInOptions().WithoutDefView(), false},
      {"a top-level list view", StandInOptions().WithTopLevelListView(), true},
      {"the view in a worker window", StandInOptions().WithWorkerWindow(), true},
      {"no window at all", StandInOptions().WithoutWindow(), false},
  };
  for (const LocatorCase& c : cases) {
    SCOPED_TRACE(c.name);
    StandInOptions options = c.options;
    options.icons = {{20, 10, "one"}, {20, 100, "two"}};
    const StandInDesktop desktop(options);
    EXPECT_EQ(Locate(), c.found);
    if (c.found) {
      ASSERT_NE(desktop.ListView(), nullptr);
      EXPECT_EQ(Found(), desktop.ListView());
      EXPECT_EQ(view->GetIconCount().value, 2);
    } else {
      EXPECT_EQ(Found(), nullptr);
    }
  }
}

TEST_F(ListViewWayTest, WithoutAWindowTheBuffersOpenAndCloseAndNothingIsRequested) {
  const StandInDesktop desktop(StandInOptions().WithoutWindow());
  EXPECT_FALSE(Locate());
  EXPECT_EQ(Found(), nullptr);
  // A target without a window, as a search that found nothing would give.
  ListViewWay none(TargetOf(nullptr, SystemExchangeWay(platform.PlatformId)), PlatformCodePage());
  EXPECT_EQ(none.TargetForTesting().processId, 0u);
  EXPECT_EQ(none.GetIconCount().reply, Reply::NoAnswer);
  // No process owns no window, so the process-memory way cannot be made.
  const OpenIconBuffer positionBuffer = none.OpenBuffer(IconBuffer::Positions);
  EXPECT_FALSE(positionBuffer.Usable());
  EXPECT_EQ(none.GetIconPosition(0).reply, Reply::Refused);
  EXPECT_EQ(none.PositionBufferForTesting().shared->TransfersForTesting().toRemote, 0);
  const OpenIconBuffer labelBuffer = none.OpenBuffer(IconBuffer::Labels);
  EXPECT_FALSE(labelBuffer.Usable());
  EXPECT_EQ(none.GetIconLabel(0).reply, Reply::Refused);
  EXPECT_EQ(none.LabelBufferForTesting().shared->TransfersForTesting().toRemote, 0);
  EXPECT_EQ(SetIconPosition(none.WindowForTesting(), 0, 1, 2), Reply::NoAnswer);
}

TEST_F(ListViewWayTest, LocateAfterTheDesktopWentFindsNothing) {
  {
    const StandInDesktop desktop(StandInOptions::DefaultIcons());
    Locate();
    ASSERT_NE(Found(), nullptr);
  }
  // Nothing is kept between locates.
  EXPECT_FALSE(Locate());
  EXPECT_EQ(Found(), nullptr);
}

TEST_F(ListViewWayTest, WorkerWindowArrangementIsTheOneWindowsMakesDuringASlideshow) {
  const StandInDesktop desktop(StandInOptions::Icons({{20, 10, "one"}}).WithWorkerWindow());
  HWND progman = FindWindowExA(nullptr, nullptr, "Progman", nullptr);
  ASSERT_NE(progman, nullptr);
  EXPECT_EQ(FindWindowExA(progman, nullptr, nullptr, nullptr), nullptr) << "Progman has no children";
  HWND first = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FindWindowExA(first, nullptr, nullptr, nullptr), nullptr) << "the first worker is empty";
  HWND second = FindWindowExA(nullptr, first, "WorkerW", nullptr);
  ASSERT_NE(second, nullptr);
  HWND defView = FindWindowExA(second, nullptr, "SHELLDLL_DefView", nullptr);
  ASSERT_NE(defView, nullptr);
  EXPECT_EQ(FindWindowExA(defView, nullptr, "SysListView32", nullptr), desktop.ListView());
  // Found behind the empty worker, and read like any desktop.
  ASSERT_TRUE(Locate());
  EXPECT_EQ(Found(), desktop.ListView());
  const OpenIconBuffer labelBuffer = view->OpenBuffer(IconBuffer::Labels);
  ASSERT_TRUE(labelBuffer.Usable());
  EXPECT_EQ(view->GetIconLabel(0).value, "one");
}

TEST_F(ListViewWayTest, AGoneItemIsRefusedAndLeavesNoStaleAnswer) {
  // The last of the ten icons goes once the count and the first position are answered.
  const StandInDesktop desktop(StandInOptions::DefaultIcons().WithRemoveAfter(2));
  ASSERT_TRUE(Locate());
  ASSERT_EQ(view->GetIconCount().value, 10);
  const OpenIconBuffer positionBuffer = view->OpenBuffer(IconBuffer::Positions);
  ASSERT_TRUE(positionBuffer.Usable());
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(view->GetIconPosition(i).reply, Reply::Done) << "item " << i;
  }
  const DesktopAnswer<IconPoint> gone = view->GetIconPosition(9);
  EXPECT_EQ(gone.reply, Reply::Refused);
  EXPECT_TRUE(test_support::StandsAt(gone.value, 0, 0));
  const OpenIconBuffer labelBuffer = view->OpenBuffer(IconBuffer::Labels);
  ASSERT_TRUE(labelBuffer.Usable());
  EXPECT_EQ(view->GetIconLabel(8).reply, Reply::Done);
  const DesktopAnswer<std::string> goneLabel = view->GetIconLabel(9);
  EXPECT_EQ(goneLabel.reply, Reply::Refused);
  EXPECT_EQ(goneLabel.value, "");
  EXPECT_EQ(SetIconPosition(view->WindowForTesting(), 9, 1, 2), Reply::Refused);
  EXPECT_EQ(SetIconPosition(view->WindowForTesting(), 8, 1, 2), Reply::Done);
}

struct HangRequest {
  const char* name;
  // Requests answered before the list view hangs: the count, then the loop's.
  int answered;
  Reply (*request)(ListViewWay& view);
};

TEST_F(ListViewWayTest, AnUnansweredRequestEndsWithinTheLimit) {
  const HangRequest requests[] = {
      {"count", 0, [](ListViewWay& a) { return a.GetIconCount().reply; }},
      {"position", 2,
       [](ListViewWay& a) {
         a.GetIconCount();
         const OpenIconBuffer positionBuffer = a.OpenBuffer(IconBuffer::Positions);
         a.GetIconPosition(0);
         const Reply reply = a.GetIconPosition(1).reply;
         return reply;
       }},
      {"label", 1,
       [](ListViewWay& a) {
         a.GetIconCount();
         const OpenIconBuffer labelBuffer = a.OpenBuffer(IconBuffer::Labels);
         const Reply reply = a.GetIconLabel(0).reply;
         return reply;
       }},
      {"move", 1,
       [](ListViewWay& a) {
         a.GetIconCount();
         return SetIconPosition(a.WindowForTesting(), 0, 5, 5);
       }},
  };
  for (const HangRequest& r : requests) {
    SCOPED_TRACE(r.name);
    const StandInDesktop desktop(StandInOptions::DefaultIcons().WithHangAfter(r.answered));
    ASSERT_TRUE(Locate());
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(r.request(*view), Reply::NoAnswer);
    // The stand-in holds the request for a minute; the answer is given up long before.
    EXPECT_LT(GetTickCount64() - start, kRequestTimeoutMs + 10000);
  }
}

TEST(StandInDesktopTool, DefaultSetHoldsJapaneseNamesInTheSystemCodePage) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  const StandInDesktop desktop(StandInOptions::DefaultIcons());
  const StandInDump dump = desktop.Dump();
  ASSERT_EQ(dump.items.size(), 10u);
  EXPECT_EQ(dump.items[0].utf8, "\u3054\u307f\u7bb1");
  EXPECT_EQ(dump.items[0].label, test_support::InSystemCodePage("\u3054\u307f\u7bb1", "\x82\xB2\x82\xDD\x94\xA0"));
}

TEST(StandInDesktopTool, PlacedIconsMoveWithoutBeingLogged) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  const StandInDesktop desktop(StandInOptions::Icons({{20, 10, "one"}, {20, 100, "two"}}));
  ASSERT_TRUE(desktop.PlaceIcon(1, 400, 300));
  const StandInDump dump = desktop.Dump();
  EXPECT_TRUE(test_support::StandsAt(dump.items[1], 400, 300));
  EXPECT_TRUE(dump.moves.empty());
}

// Mouse input as a user gives it, in screen coordinates (the stand-in fills the screen).
void SendMouse(DWORD flags, int x, int y) {
  SetCursorPos(x, y);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
  Sleep(50);
}

TEST(StandInDesktopTool, UserCanDragAnIcon) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  const StandInDesktop desktop(StandInOptions::Icons({{20, 10, "drag me"}, {20, 100, "stay"}}));
  // Grab the icon's picture, a little below and right of the item's position.
  const POINT grab{36, 26};
  SendMouse(MOUSEEVENTF_MOVE, grab.x, grab.y);
  SendMouse(MOUSEEVENTF_LEFTDOWN, grab.x, grab.y);
  for (int step = 1; step <= 10; ++step) {
    SendMouse(MOUSEEVENTF_MOVE, grab.x + 40 * step, grab.y + 30 * step);
  }
  SendMouse(MOUSEEVENTF_LEFTUP, grab.x + 400, grab.y + 300);
  const StandInDump dump = desktop.Dump();
  EXPECT_TRUE(test_support::StandsAt(dump.items[0], 420, 310));
  EXPECT_TRUE(test_support::StandsAt(dump.items[1], 20, 100));
  // The user's drag is no request of another program.
  EXPECT_TRUE(dump.moves.empty());
  // The desktop keeps the place where the user let go, also across a refresh.
  ASSERT_TRUE(desktop.Refresh());
  const StandInDump refreshed = desktop.Dump();
  EXPECT_TRUE(test_support::StandsAt(refreshed.items[0], 420, 310));
  ASSERT_EQ(refreshed.remembered.size(), 2u);
  EXPECT_TRUE(test_support::StandsAt(refreshed.remembered[0], 420, 310));
}

TEST(StandInDesktopTool, IconFileErrorsAreReportedWithTheLine) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  struct BadCase {
    const char* label;
    const char* message;
  };
  // A label with a line break makes a second line without coordinates.
  const BadCase cases[] = {{"first\nsecond", "line 2: expected x<TAB>y<TAB>label"},
                           {"\xFF\xFE", "line 1: the label is not UTF-8"}};
  for (const BadCase& c : cases) {
    try {
      const StandInDesktop desktop(StandInOptions::Icons({{1, 2, c.label}}));
      ADD_FAILURE() << "the stand-in started with a bad icon file";
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr("exit code 3"));
      EXPECT_THAT(error.what(), ::testing::HasSubstr(c.message));
    }
  }
  // Nothing is left behind: the next stand-in starts.
  const StandInDesktop desktop(StandInOptions::Icons({{1, 2, "fine"}}));
  EXPECT_NE(desktop.ListView(), nullptr);
}

}  // namespace

}  // namespace pelmora
