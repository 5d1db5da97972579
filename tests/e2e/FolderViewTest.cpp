// End-to-end tests of the way Pelmora takes on Windows Vista and later: the desktop's
// folder view, served by the stand-in desktop over COM as the shell serves it. The
// stand-in, like Windows 10 and 11, keeps its own record of where the icons stand and
// puts them back there at a refresh; moves sent to its list view do not reach that
// record, moves through the folder view do.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/EndToEnd.h"
#include "e2e/IconSets.h"
#include "support/StandsAt.h"

namespace e2e {
namespace {

// Moves every icon somewhere else, as the user would by dragging it.
void Scramble(const StandInDesktop& desktop, std::size_t icons) {
  for (std::size_t i = 0; i < icons; ++i) {
    const auto n = static_cast<std::int32_t>(i);
    ASSERT_TRUE(desktop.PlaceIcon(n, 420 + 61 * n, 330 + 37 * (n % 4)));
  }
}

// Every icon stands where it stood at the save, each of the duplicate pair at its own place.
void ExpectEveryIconBack(const StandInDump& saved, const StandInDump& now) {
  ASSERT_EQ(now.items.size(), saved.items.size());
  for (std::size_t i = 0; i < saved.items.size(); ++i) {
    SCOPED_TRACE(saved.items[i].utf8);
    EXPECT_TRUE(test_support::StandsAt(now.items[i], saved.items[i].x, saved.items[i].y));
  }
}

class FolderViewEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP(); }

  // Saves into slot 1 through the window, scrambles the icons as the user would, forgets
  // what the stand-in was sent so far and loads slot 1 again: what the desktop held at
  // the save, and what it holds after the load.
  struct SavedAndLoaded {
    StandInDump saved;
    StandInDump loaded;
  };
  static SavedAndLoaded SaveScrambleAndLoad(const StandInDesktop& desktop, const PelmoraProcess& app) {
    SavedAndLoaded dumps;
    dumps.saved = desktop.Dump();
    EXPECT_TRUE(app.Press(app.SaveButton()).empty());
    Scramble(desktop, dumps.saved.items.size());
    desktop.ResetLog();
    EXPECT_TRUE(app.Press(app.LoadButton()).empty());
    dumps.loaded = desktop.Dump();
    ExpectEveryIconBack(dumps.saved, dumps.loaded);
    return dumps;
  }

  TemporaryFolder folder_;
};

TEST_F(FolderViewEndToEnd, ALoadLastsPastARefreshOfTheDesktop) {
  StandInDesktop desktop(StandInOptions::Icons(TodaysIcons()));
  PelmoraProcess app(folder_.Path());
  const StandInDump saved = desktop.Dump();

  EXPECT_TRUE(app.Press(app.SaveButton()).empty());
  // The save read the icons through the folder view, not through the list view.
  EXPECT_GT(desktop.Dump().folderViewCalls, 0);
  EXPECT_EQ(desktop.Dump().received.getItem, 0);

  Scramble(desktop, saved.items.size());
  desktop.ResetLog();
  EXPECT_TRUE(app.Press(app.LoadButton()).empty());
  ExpectEveryIconBack(saved, desktop.Dump());

  // What a refresh (F5, a new file on the desktop, a restart of the shell) does on
  // Windows 10: every icon goes where the desktop's record says.
  ASSERT_TRUE(desktop.Refresh());
  const StandInDump refreshed = desktop.Dump();
  ExpectEveryIconBack(saved, refreshed);
  EXPECT_TRUE(refreshed.moves.empty()) << "moved through the list view";
  // Two passes, each in one call.
  EXPECT_EQ(refreshed.folderViewMoves.size(), 2 * saved.items.size());
}

TEST_F(FolderViewEndToEnd, SlotsSavedEitherWayHoldTheSameBytes) {
  std::string throughFolderView;
  std::string throughListView;
  {
    StandInDesktop desktop(StandInOptions::Icons(TodaysIcons()));
    PelmoraProcess app(folder_.Path());
    EXPECT_TRUE(app.Press(app.SaveButton()).empty());
    EXPECT_EQ(desktop.Dump().received.getItem, 0);
    throughFolderView = ReadFileBytes(app.SlotFile(1));
  }
  {
    StandInDesktop desktop(StandInOptions::Icons(TodaysIcons()).WithoutFolderView());
    PelmoraProcess app(folder_.Path());
    app.SelectRowByKeyboard(2);
    EXPECT_TRUE(app.Press(app.SaveButton()).empty());
    EXPECT_EQ(desktop.Dump().received.getItem, static_cast<int>(TodaysIcons().size()));
    throughListView = ReadFileBytes(app.SlotFile(2));
  }
  ASSERT_FALSE(throughFolderView.empty());
  EXPECT_EQ(throughFolderView, throughListView);
}

TEST_F(FolderViewEndToEnd, EveryWayOfTakingTheIdsGivesTheListViewsSlotAndTheSameLoadWithoutAWord) {
  struct Case {
    const char* name;
    // The view refuses to enumerate its items, as Wine's own does.
    bool refusesItems;
    // The Windows version that Wine reports to the program; empty: Wine's own.
    const wchar_t* windows;
    // The load's requests for IDs: one enumeration and one call for all its IDs, or one
    // request per item by its index (after a refused enumeration where one was asked).
    int enumerations;
    int nextCalls;
    bool byIndex;
  };
  const int icons = static_cast<int>(TodaysIcons().size());
  const Case cases[] = {
      {"all IDs in one call", false, nullptr, 1, 1, false},
      {"a view that refuses to enumerate", true, nullptr, 1, 0, true},
      {"Windows Vista, which knows no view order", false, L"vista", 0, 0, true},
  };
  std::string listViewSlot;
  {
    StandInDesktop desktop(StandInOptions::Icons(TodaysIcons()).WithoutFolderView());
    PelmoraProcess app(folder_.Path());
    EXPECT_TRUE(app.Press(app.SaveButton()).empty());
    listViewSlot = ReadFileBytes(app.SlotFile(1));
  }
  ASSERT_FALSE(listViewSlot.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInOptions options = StandInOptions::Icons(TodaysIcons());
    if (c.refusesItems) {
      options.WithFolderViewRefusingItems();
    }
    StandInDesktop desktop(options);
    const std::wstring exe = c.windows != nullptr ? L"pelmora-" + std::wstring(c.windows) + L".exe" : L"pelmora.exe";
    std::optional<test_support::WineVersionOverride> version;
    if (c.windows != nullptr) {
      version.emplace(exe, c.windows);
    }
    PelmoraProcess app(folder_.Path(), exe);

    // Both commands without a message, every icon back in its place.
    const auto [saved, loaded] = SaveScrambleAndLoad(desktop, app);

    EXPECT_EQ(ReadFileBytes(app.SlotFile(1)), listViewSlot);
    EXPECT_EQ(loaded.folderViewMoves.size(), 2 * saved.items.size());
    EXPECT_TRUE(loaded.moves.empty()) << "moved through the list view";
    EXPECT_EQ(loaded.received.getItem, 0);
    EXPECT_EQ(loaded.idRequests.items, c.enumerations);
    EXPECT_EQ(loaded.idRequests.next, c.nextCalls);
    EXPECT_EQ(loaded.idRequests.item, c.byIndex ? icons : 0);
  }
}

TEST_F(FolderViewEndToEnd, WithoutAFolderViewTheListViewStillRestores) {
  StandInDesktop desktop(StandInOptions::Icons(TodaysIcons()).WithoutFolderView());
  PelmoraProcess app(folder_.Path());

  const auto [saved, loaded] = SaveScrambleAndLoad(desktop, app);

  EXPECT_EQ(loaded.moves.size(), 2 * saved.items.size());
  EXPECT_EQ(loaded.folderViewCalls, 0);
}

TEST_F(FolderViewEndToEnd, AFolderViewThatRefusesMovesLeavesTheLoadToTheListViewBeforeAnythingMoved) {
  StandInDesktop desktop(StandInOptions::Icons(TodaysIcons()).WithFolderViewRefusingMoves());
  PelmoraProcess app(folder_.Path());

  const auto [saved, loaded] = SaveScrambleAndLoad(desktop, app);

  EXPECT_TRUE(loaded.folderViewMoves.empty());
  // The list view got the whole load, both passes, from the labels on.
  ASSERT_EQ(loaded.moves.size(), 2 * saved.items.size());
  for (std::size_t i = 0; i < saved.items.size(); ++i) {
    EXPECT_EQ(loaded.moves[i].x, -kScreenWidth) << "first pass, item " << i;
  }
  EXPECT_EQ(loaded.received.getItem, static_cast<int>(saved.items.size()));
}

TEST_F(FolderViewEndToEnd, AShellThatStopsAnsweringEndsTheSaveInTimeAndNoSecondCommandStarts) {
  // The slot holds a file that a load would answer with its header message.
  CreateDirectoryW((folder_.Path() + L"\\Data").c_str(), nullptr);
  const std::string held = std::string("ZTDATB\0z", 8) + std::string(16, '\0');
  WriteFileBytes(folder_.Path() + L"\\Data\\zt001.ztd", held);
  StandInDesktop desktop(StandInOptions::Icons(TodaysIcons()).WithFolderViewHangAfter(4));
  PelmoraProcess app(folder_.Path());

  // While the save waits for the shell, a click on the load button reaches the window.
  HWND load = app.LoadButton();
  std::thread secondClick([load] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    RECT rect{};
    GetClientRect(load, &rect);
    const LPARAM middle = MAKELPARAM(rect.right / 2, rect.bottom / 2);
    SendMessageW(load, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(load, WM_LBUTTONUP, 0, middle);
  });
  const auto start = std::chrono::steady_clock::now();
  const std::vector<ShownMessage> shown = app.Press(app.SaveButton());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  secondClick.join();

  // Only the save's own message: the load never began.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, kErrorCaption);
  EXPECT_EQ(shown[0].text, kNotAnswering);
  // One call waits out the 5-second limit; the stand-in would hold it for a minute.
  EXPECT_LT(elapsed, std::chrono::milliseconds(5000 + 10000));
  EXPECT_EQ(ReadFileBytes(app.SlotFile(1)), held);
  // The window is free again at once.
  DWORD_PTR ignored = 0;
  EXPECT_NE(SendMessageTimeoutW(app.Form(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored), 0);
  EXPECT_EQ(app.CellText(1, 1).empty(), false);
}

TEST_F(FolderViewEndToEnd, WindowsXpKeepsTheListViewWay) {
  StandInDesktop desktop(StandInOptions::Icons(TodaysIcons()));
  test_support::WineVersionOverride xp(L"pelmora-xp.exe", L"winxp");
  PelmoraProcess app(folder_.Path(), L"pelmora-xp.exe");

  const auto [saved, loaded] = SaveScrambleAndLoad(desktop, app);

  EXPECT_EQ(loaded.moves.size(), 2 * saved.items.size());
  EXPECT_EQ(loaded.folderViewCalls, 0);
}

}  // namespace
}  // namespace e2e
