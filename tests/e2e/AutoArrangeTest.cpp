// A load against a desktop that arranges its icons automatically: the real pelmora.exe
// beside the stand-in desktop started with its list view in LVS_AUTOARRANGE, reached
// through its folder view or, without one, through its list view. The load must send no
// label request and no move, and say why; a save is not affected.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/EndToEnd.h"
#include "e2e/IconSets.h"
#include "support/StandsAt.h"

namespace e2e {
namespace {

// A slot file of the stand-in's items, in item order, each at the place that place(i)
// gives, with their UTF-16 labels where the system code page cannot spell one.
template <typename Place>
std::string SlotOf(const StandInDump& dump, std::int32_t width, std::int32_t height, Place place) {
  SlotBytes bytes(width, height, static_cast<std::uint16_t>(dump.items.size()));
  for (std::size_t i = 0; i < dump.items.size(); ++i) {
    const POINT at = place(i);
    bytes.Entry(dump.items[i].label, at.x, at.y);
  }
  AddUtf16LabelsWhereLost(bytes, dump);
  return bytes.Bytes();
}

struct Way {
  const char* name;
  bool folderView;
};

class AutoArrange : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override { PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP(); }
};

TEST_P(AutoArrange, LoadMovesNothingAndSaysWhyWhileASaveRecordsEveryIcon) {
  TemporaryFolder folder;
  StandInOptions options = StandInOptions::Icons(FewIcons()).WithAutoArrange();
  if (!GetParam().folderView) {
    options.WithoutFolderView();
  }
  StandInDesktop desktop(options);
  ASSERT_NE(GetWindowLongPtrW(desktop.ListView(), GWL_STYLE) & LVS_AUTOARRANGE, 0);
  const StandInDump before = desktop.Dump();
  ASSERT_EQ(before.items.size(), FewIcons().size());

  // Slot 2 holds every icon's label, each at a place of its own away from where it is.
  CreateDirectoryW((folder.Path() + L"\\Data").c_str(), nullptr);
  WriteFileBytes(folder.Path() + L"\\Data\\zt002.ztd", SlotOf(before, 800, 600, [](std::size_t i) {
                   return POINT{500 + 70 * static_cast<LONG>(i), 400};
                 }));
  PelmoraProcess app(folder.Path());
  desktop.ResetLog();

  app.SelectRowByKeyboard(2);
  const std::vector<ShownMessage> shown = app.Press(app.LoadButton());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kAutoArrangeText);
  EXPECT_EQ(shown[0].caption, kErrorCaption);
  EXPECT_EQ(shown[0].buttons.size(), 1u);

  const StandInDump loaded = desktop.Dump();
  EXPECT_TRUE(loaded.moves.empty());
  EXPECT_TRUE(loaded.folderViewMoves.empty());
  EXPECT_EQ(loaded.received.setItemPosition, 0);
  // Not even the labels were asked for.
  EXPECT_EQ(loaded.received.getItem, 0);
  ASSERT_EQ(loaded.items.size(), before.items.size());
  for (std::size_t i = 0; i < loaded.items.size(); ++i) {
    SCOPED_TRACE(before.items[i].utf8);
    EXPECT_TRUE(test_support::StandsAt(loaded.items[i], before.items[i].x, before.items[i].y));
  }

  // A save records every icon where the list view has put it.
  app.SelectRowByKeyboard(3);
  EXPECT_TRUE(app.Press(app.SaveButton()).empty());
  const StandInDump saved = desktop.Dump();
  EXPECT_EQ(ReadFileBytes(app.SlotFile(3)),
            SlotOf(saved, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), [&saved](std::size_t i) {
              return POINT{saved.items[i].x, saved.items[i].y};
            }));
  const int listViewRequests = GetParam().folderView ? 0 : static_cast<int>(saved.items.size());
  EXPECT_EQ(saved.received.getItemPosition, listViewRequests);
  EXPECT_EQ(saved.received.getItem, listViewRequests);
  EXPECT_EQ(saved.folderViewCalls > 0, GetParam().folderView);
  EXPECT_TRUE(saved.moves.empty());
  EXPECT_TRUE(saved.folderViewMoves.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, AutoArrange, ::testing::Values(Way{"FolderView", true}, Way{"ListView", false}),
                         [](const ::testing::TestParamInfo<Way>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace e2e
