// End-to-end tests of a shell that crashes in the middle of a command: the stand-in's
// process ends at a chosen request, on the list view's way and on the folder view's, in
// a save and in a load. Pelmora lives on, says so once, keeps the slot, and its next
// command finds the shell that took the old one's place.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/EndToEnd.h"
#include "e2e/IconSets.h"
#include "support/StandsAt.h"

namespace e2e {
namespace {

// The slot that the crash must not touch: every icon somewhere else than now.
std::string HeldSlot() {
  SlotBytes held(kScreenWidth, kScreenHeight, static_cast<std::uint16_t>(AsciiIcons().size()));
  for (const DesktopIcon& icon : AsciiIcons()) held.Entry(icon.label, icon.x + 400, icon.y + 300);
  return held.Bytes();
}

struct ShellEndCase {
  const char* name;
  bool folderView;
  bool save;
};

class ShellEnds : public ::testing::TestWithParam<ShellEndCase> {
 protected:
  void SetUp() override { PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP(); }

  StandInOptions Desktop() const {
    StandInOptions options = StandInOptions::Icons(AsciiIcons());
    if (!GetParam().folderView) options.WithoutFolderView();
    return options;
  }

  // How many requests (list view) or calls (folder view) the stand-in answers before it
  // ends: a save ends while it reads the positions; a load at its first move, once every
  // label was read and paired.
  int AnsweredBeforeTheEnd(const PelmoraProcess& app) const {
    const auto icons = static_cast<int>(AsciiIcons().size());
    if (!GetParam().folderView) {
      // The count, then two positions; or the count and every label.
      return GetParam().save ? 1 + 2 : 1 + icons;
    }
    if (GetParam().save) return 4;
    // A whole load on a healthy desktop tells how many calls come before its two moves
    // (one per pass).
    StandInDesktop healthy(Desktop());
    EXPECT_TRUE(app.Press(app.LoadButton()).empty());
    const StandInDump dump = healthy.Dump();
    EXPECT_EQ(dump.folderViewMoves.size(), 2 * AsciiIcons().size());
    return dump.folderViewCalls - 2;
  }

  TemporaryFolder folder_;
};

TEST_P(ShellEnds, TheCommandSaysSoOnceKeepsTheSlotAndTheNextCommandFindsTheNewShell) {
  CreateDirectoryW((folder_.Path() + L"\\Data").c_str(), nullptr);
  WriteFileBytes(folder_.Path() + L"\\Data\\zt001.ztd", HeldSlot());
  PelmoraProcess app(folder_.Path());
  const int answered = AnsweredBeforeTheEnd(app);
  HWND button = GetParam().save ? app.SaveButton() : app.LoadButton();

  {
    StandInOptions options = Desktop();
    if (GetParam().folderView) {
      options.WithFolderViewEndAfter(answered);
    } else {
      options.WithEndAfter(answered);
    }
    StandInDesktop crashing(options);
    const std::vector<ShownMessage> shown = app.Press(button);
    ASSERT_TRUE(crashing.EndedMidRequest()) << "the stand-in did not end where it was told to";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, kErrorCaption);
    EXPECT_EQ(shown[0].text, kNotAnswering);
    EXPECT_EQ(ReadFileBytes(app.SlotFile(1)), HeldSlot());
    DWORD_PTR ignored = 0;
    EXPECT_NE(SendMessageTimeoutW(app.Form(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored), 0);
  }

  // The shell restarted: the same command now does its work without a word.
  StandInDesktop restarted(Desktop());
  EXPECT_TRUE(app.Press(button).empty());
  const StandInDump now = restarted.Dump();
  if (GetParam().save) {
    SlotBytes expected(kScreenWidth, kScreenHeight, static_cast<std::uint16_t>(now.items.size()));
    for (const auto& item : now.items) expected.Entry(item.label, item.x, item.y);
    EXPECT_EQ(ReadFileBytes(app.SlotFile(1)), expected.Bytes());
  } else {
    ASSERT_EQ(now.items.size(), AsciiIcons().size());
    for (std::size_t i = 0; i < now.items.size(); ++i) {
      SCOPED_TRACE(now.items[i].utf8);
      EXPECT_TRUE(test_support::StandsAt(now.items[i], AsciiIcons()[i].x + 400, AsciiIcons()[i].y + 300));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, ShellEnds,
                         ::testing::Values(ShellEndCase{"ListViewSave", false, true},
                                           ShellEndCase{"ListViewLoad", false, false},
                                           ShellEndCase{"FolderViewSave", true, true},
                                           ShellEndCase{"FolderViewLoad", true, false}),
                         [](const ::testing::TestParamInfo<ShellEndCase>& param) { return param.param.name; });

}  // namespace
}  // namespace e2e
