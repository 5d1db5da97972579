// The save over the folder-view way, against a folder view in the test's own process that
// counts far more items than the four it holds: the save ends with the four icons, or
// with the message that the desktop cannot be read and the slot as it was; the view is
// never asked for more IDs than a slot can hold, at once or by index. Win32 only.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/Commands.h"
#include "desktop/DesktopAccess.h"
#include "desktop/FolderViewWayWin32.h"
#include "fakes/ExpectedTexts.h"
#include "fakes/FakeFolderViewWin32.h"
#include "fakes/RecordingServices.h"
#include "fakes/TemporaryFolder.h"
#include "platform/Services.h"
#include "slots/IconLayout.h"
#include "slots/SlotFile.h"
#include "slots/SlotFolder.h"

namespace pelmora {

namespace {

// A view's behaviour, and whether the save puts the four icons into the slot (or leaves it
// with the one it held before).
struct CountCase {
  const char* name;
  FakeFolderView::Behaviour view;
  bool saved;
};

class FolderViewSaveTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(FolderViewSaveTest, EndsWithTheItemsTheViewHoldsOrAKnownMessage) {
  const CountCase& c = GetParam();
  const TemporaryFolder temporary;
  const std::u16string dataFolder = temporary.Path().u16string() + u"\\Data";
  FileServices& files = PlatformFileServices();
  ASSERT_TRUE(files.MakeFolder(dataFolder));
  // What the slot held before: one icon.
  IconLayout before;
  IconEntry old;
  old.label = {'O', 'l', 'd', '\0'};
  old.x = 7;
  old.y = 8;
  before.entries.push_back(old);
  RecordingUser writer;
  ASSERT_TRUE(WriteSlotFile(DataFolder{files, dataFolder}, 0, before, writer, nullptr, kCopiedLabelBytes).written);

  const Microsoft::WRL::ComPtr<FakeFolderView> held = FakeFolderView::Make(c.view);
  const FakeFolderView& view = *held.Get();
  auto folderView = std::make_shared<FolderViewWay>(nullptr, FolderViewWay::ViewOrder::Known, PlatformCodePage());
  ASSERT_EQ(folderView->TakeView(static_cast<IFolderView*>(held.Get())), Reply::Done);
  LocatedDesktop located;
  located.platform = {kNtFamily, 10, 0};
  located.way = folderView;
  LocatedAccess access(located);
  RecordingUser user;
  RecordingGrid grid;
  CommandContext context{files, user, access, grid, nullptr, dataFolder};

  SaveLayout(context, 0);

  IconLayout after;
  ASSERT_EQ(ReadSlotFile(DataFolder{files, dataFolder}, 0, after), SlotRead::Read);
  if (c.saved) {
    EXPECT_TRUE(user.messages.empty());
    ASSERT_EQ(after.entries.size(), 4u);
    for (int n = 0; n < 4; ++n) {
      const IconEntry& entry = after.entries[static_cast<std::size_t>(n)];
      const std::wstring name = FakeFolderView::NameOf(n);
      EXPECT_EQ(std::string(entry.label.begin(), entry.label.end() - 1), std::string(name.begin(), name.end()));
      EXPECT_EQ(entry.x, FakeFolderView::PositionOf(n).x);
      EXPECT_EQ(entry.y, FakeFolderView::PositionOf(n).y);
    }
  } else {
    EXPECT_EQ(user.messages,
              (std::vector<ShownMessage>{{expected::kUnreadableDesktop, expected::kErrorCaption, MessageButtons::Ok}}));
    ASSERT_EQ(after.entries.size(), 1u);
    EXPECT_EQ(after.entries[0].x, 7);
  }
  // Nothing asked for, or made room for, by the count the view gave.
  EXPECT_LE(view.mostIdsAsked, kMostItemIdsAsked);
  EXPECT_LE(view.nextCalls, 1);
  EXPECT_LE(view.itemCalls, 5);
  EXPECT_LE(view.largestIndexAsked, 4);
  std::printf(
      "count %d: %zu icons in the slot, %s; %d Next call(s), the most IDs asked %lu; %d Item call(s), "
      "the largest index %d\n",
      c.view.count, after.entries.size(), user.messages.empty() ? "no message" : "the unreadable message",
      view.nextCalls, static_cast<unsigned long>(view.mostIdsAsked), view.itemCalls, view.largestIndexAsked);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, FolderViewSaveTest,
    ::testing::Values(CountCase{"Enumerated100000000", {.count = 100000000, .held = 4}, true},
                      CountCase{"Enumerated2147483647", {.count = 2147483647, .held = 4}, true},
                      CountCase{"ByIndex2147483647", {.count = 2147483647, .items = E_NOTIMPL, .held = 4}, true},
                      CountCase{"Unreadable2147483647",
                                {.count = 2147483647, .items = E_NOTIMPL, .held = 4, .itemFails = E_FAIL},
                                false}),
    [](const ::testing::TestParamInfo<CountCase>& tested) { return std::string(tested.param.name); });

}  // namespace

}  // namespace pelmora
