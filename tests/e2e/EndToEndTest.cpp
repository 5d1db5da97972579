// End-to-end tests: the real pelmora.exe beside the stand-in desktop, each in its own
// process, driven through the window as a user would: select a row with the keyboard,
// click the buttons, answer the message boxes; then the slot files' bytes, the grid and
// the stand-in's own record of its icons and of the moves it was asked for. The tests
// that look at the list view's requests run against a stand-in without a folder view, so
// that Pelmora takes the list-view way; FolderViewTest.cpp covers the folder view.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e/EndToEnd.h"
#include "e2e/IconSets.h"
#include "support/StandsAt.h"

namespace e2e {
namespace {

// Saves the whole screen as a BMP when PELMORA_SCREENSHOTS names a folder.
void Screenshot(const char* name) {
  const char* folder = std::getenv("PELMORA_SCREENSHOTS");
  if (folder == nullptr || *folder == '\0') return;
  Sleep(300);  // let the windows repaint
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD rowBytes = static_cast<DWORD>((width * 3 + 3) & ~3);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
  file.bfSize = file.bfOffBits + rowBytes * static_cast<DWORD>(height);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
  bytes.append(static_cast<const char*>(bits), rowBytes * static_cast<DWORD>(height));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  WriteFileBytes(test_support::WindowsPath(std::string(folder) + "/" + name + ".bmp"), bytes);
}

// The moves a load must send: every paired item to x = -screen width at its saved y,
// then every paired item to its saved place; items in ascending order in each pass.
std::vector<StandInMove> TwoPassMoves(const std::vector<std::pair<int, POINT>>& paired) {
  std::vector<StandInMove> moves;
  for (const auto& [index, place] : paired) moves.push_back({index, std::nullopt, -kScreenWidth, place.y});
  for (const auto& [index, place] : paired) moves.push_back({index, std::nullopt, place.x, place.y});
  return moves;
}

void ExpectMoves(const std::vector<StandInMove>& actual, const std::vector<StandInMove>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("move " + std::to_string(i));
    EXPECT_EQ(actual[i].index, expected[i].index);
    EXPECT_TRUE(test_support::StandsAt(actual[i], expected[i].x, expected[i].y));
    EXPECT_TRUE(actual[i].lParam.has_value()) << "moved with another message than LVM_SETITEMPOSITION";
  }
}

void ExpectShown(const std::vector<ShownMessage>& actual, const std::vector<ShownMessage>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(test_support::ToUtf8(actual[i].caption), test_support::ToUtf8(expected[i].caption));
    EXPECT_EQ(test_support::ToUtf8(actual[i].text), test_support::ToUtf8(expected[i].text));
    EXPECT_EQ(actual[i].buttons, expected[i].buttons);
  }
}

// Saves the mixed icons into slot 1 through the window (the slot must hold every icon as
// the desktop has it), drags every icon elsewhere and loads slot 1 again: every icon must
// stand where it stood, each of the duplicate pair at its own place. What the desktop
// holds after the load.
StandInDump SaveScrambleAndLoadMixedIcons(const StandInDesktop& desktop, const PelmoraProcess& app) {
  const StandInDump saved = desktop.Dump();
  EXPECT_TRUE(app.Press(app.SaveButton()).empty());
  SlotBytes expected(kScreenWidth, kScreenHeight, static_cast<std::uint16_t>(saved.items.size()));
  for (const auto& item : saved.items) expected.Entry(item.label, item.x, item.y);
  AddUtf16LabelsWhereLost(expected, saved);
  EXPECT_EQ(ReadFileBytes(app.SlotFile(1)), expected.Bytes());

  for (int i = 0; i < static_cast<int>(saved.items.size()); ++i) {
    EXPECT_TRUE(desktop.PlaceIcon(i, 500 + 40 * i, 400));
  }
  EXPECT_TRUE(app.Press(app.LoadButton()).empty());
  const StandInDump loaded = desktop.Dump();
  EXPECT_EQ(loaded.items.size(), saved.items.size());
  for (std::size_t i = 0; i < saved.items.size() && i < loaded.items.size(); ++i) {
    SCOPED_TRACE(saved.items[i].utf8);
    EXPECT_TRUE(test_support::StandsAt(loaded.items[i], saved.items[i].x, saved.items[i].y));
  }
  return loaded;
}

const std::wregex kDateText(LR"(\d{4}/\d{2}/\d{2}  \d{2}:\d{2}:\d{2})");

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP(); }

  TemporaryFolder folder_;
};

TEST_F(EndToEnd, SaveScrambleAndLoadPutsEveryIconBack) {
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()).WithoutFolderView());
  PelmoraProcess app(folder_.Path());
  const StandInDump saved = desktop.Dump();
  ASSERT_EQ(saved.items.size(), MixedIcons().size());
  Screenshot("1-before-save");

  app.SelectRowByKeyboard(3);
  ASSERT_EQ(app.SelectedRow(), 3);
  EXPECT_TRUE(app.Press(app.SaveButton()).empty());

  SlotBytes expected(kScreenWidth, kScreenHeight, static_cast<std::uint16_t>(saved.items.size()));
  for (const auto& item : saved.items) expected.Entry(item.label, item.x, item.y);
  AddUtf16LabelsWhereLost(expected, saved);
  EXPECT_EQ(ReadFileBytes(app.SlotFile(3)), expected.Bytes());
  EXPECT_TRUE(std::regex_match(app.CellText(1, 3), kDateText)) << test_support::ToUtf8(app.CellText(1, 3));
  EXPECT_EQ(app.CellText(2, 3), L"1024\u00d7 768");
  EXPECT_EQ(app.CellText(1, 2), kNone);
  EXPECT_EQ(app.CellText(1, 4), kNone);

  for (int i = 0; i < static_cast<int>(saved.items.size()); ++i) {
    ASSERT_TRUE(desktop.PlaceIcon(i, 420 + 61 * i, 330 + 37 * (i % 4)));
  }
  desktop.ResetLog();
  Screenshot("2-scrambled");

  EXPECT_TRUE(app.Press(app.LoadButton()).empty());
  Screenshot("3-after-load");

  const StandInDump loaded = desktop.Dump();
  std::vector<std::pair<int, POINT>> paired;
  for (int i = 0; i < static_cast<int>(saved.items.size()); ++i) {
    // Every icon goes to its own saved place, each of the duplicate pair (items 3 and 4)
    // too: the k-th icon of a label takes the k-th saved place of it.
    const POINT place{saved.items[i].x, saved.items[i].y};
    paired.push_back({i, place});
    SCOPED_TRACE(saved.items[i].utf8);
    EXPECT_TRUE(test_support::StandsAt(loaded.items[i], place.x, place.y));
  }
  ExpectMoves(loaded.moves, TwoPassMoves(paired));
  EXPECT_EQ(app.CellText(2, 3), L"1024\u00d7 768");
}

TEST_F(EndToEnd, LoadMovesOnlyIconsWhoseLabelTheSlotHolds) {
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()).WithoutFolderView());
  const StandInDump before = desktop.Dump();
  const std::string trash = before.items[0].label;  // ごみ箱 in code page 932
  CreateDirectoryW((folder_.Path() + L"\\Data").c_str(), nullptr);
  WriteFileBytes(folder_.Path() + L"\\Data\\zt002.ztd",
                 SlotBytes(800, 600, 6)
                     .Entry("documents", 1, 1)   // differs in case only
                     .Entry("read", 2, 2)        // the beginning of a desktop label
                     .Entry("readme.txt", 3, 3)  // a desktop label and more
                     .Entry("Documents", 300, 400)
                     .Entry(trash, 500, -20)
                     .Entry("Documents", 9, 9)  // only for a second "Documents" icon: there is none
                     .Bytes());
  PelmoraProcess app(folder_.Path());
  EXPECT_EQ(app.CellText(2, 2), L" 800\u00d7 600");

  app.SelectRowByKeyboard(2);
  EXPECT_TRUE(app.Press(app.LoadButton()).empty());

  const StandInDump after = desktop.Dump();
  ExpectMoves(after.moves, TwoPassMoves({{0, POINT{500, -20}}, {1, POINT{300, 400}}}));
  EXPECT_TRUE(test_support::StandsAt(after.items[0], 500, -20));
  EXPECT_TRUE(test_support::StandsAt(after.items[1], 300, 400));
  for (std::size_t i = 2; i < after.items.size(); ++i) {
    EXPECT_TRUE(test_support::StandsAt(after.items[i], before.items[i].x, before.items[i].y));
  }
  EXPECT_EQ(after.received.getItem, static_cast<int>(before.items.size()));
}

TEST_F(EndToEnd, LoadOfAnEmptySlotMovesNothingAndSaysNothing) {
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()).WithoutFolderView());
  PelmoraProcess app(folder_.Path());
  app.SelectRowByKeyboard(7);
  EXPECT_TRUE(app.Press(app.LoadButton()).empty());
  const StandInDump after = desktop.Dump();
  EXPECT_TRUE(after.moves.empty());
  // Every label is still fetched; nothing pairs.
  EXPECT_EQ(after.received.getItem, static_cast<int>(MixedIcons().size()));
  EXPECT_FALSE(FileExists(folder_.Path() + L"\\Data"));
}

TEST_F(EndToEnd, LoadOfAFileWithAWrongHeaderShowsTheHeaderMessageAndMovesNothing) {
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()));
  CreateDirectoryW((folder_.Path() + L"\\Data").c_str(), nullptr);
  std::string damaged = SlotBytes(1024, 768, 1).Entry("Documents", 5, 5).Bytes();
  damaged[5] = 'B';
  WriteFileBytes(folder_.Path() + L"\\Data\\zt005.ztd", damaged);
  PelmoraProcess app(folder_.Path());

  app.SelectRowByKeyboard(5);
  const std::vector<ShownMessage> shown = app.Press(app.LoadButton());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            L"\u8aad\u307f\u53d6\u308a\u3067\u304d\u306a\u3044\u30d5\u30a1\u30a4\u30eb\u3067\u3059\u3002");
  EXPECT_EQ(shown[0].caption, L"\u30d8\u30c3\u30c0\u30a8\u30e9\u30fc");
  EXPECT_EQ(shown[0].buttons.size(), 2u);
  EXPECT_TRUE(desktop.Dump().moves.empty());
  EXPECT_EQ(ReadFileBytes(folder_.Path() + L"\\Data\\zt005.ztd"), damaged);
}

TEST_F(EndToEnd, FirstAndLastRowsSaveIntoTheFirstAndLastSlotFiles) {
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()));
  PelmoraProcess app(folder_.Path());
  ASSERT_EQ(app.SelectedRow(), 1);
  EXPECT_TRUE(app.Press(app.SaveButton()).empty());
  app.SelectRowByKeyboard(100);
  ASSERT_EQ(app.SelectedRow(), 100);
  EXPECT_TRUE(app.Press(app.SaveButton()).empty());

  EXPECT_TRUE(FileExists(app.SlotFile(1)));
  EXPECT_TRUE(FileExists(app.SlotFile(100)));
  EXPECT_EQ(ReadFileBytes(app.SlotFile(1)), ReadFileBytes(app.SlotFile(100)));
  EXPECT_TRUE(std::regex_match(app.CellText(1, 100), kDateText));
  for (int row : {2, 10, 99}) EXPECT_EQ(app.CellText(1, row), kNone) << row;
}

TEST_F(EndToEnd, SaveOnAnUnknownPlatformShowsThePlatformMessageThenWritesNothing) {
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()));
  test_support::WineVersionOverride win31(L"pelmora-win31.exe", L"win31");
  PelmoraProcess app(folder_.Path(), L"pelmora-win31.exe");

  const std::vector<ShownMessage> shown = app.Press(app.SaveButton());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text,
            L"\u30a6\u30a3\u30f3\u30c9\u30a6\u30ba\u306e\u30d7\u30e9\u30c3\u30c8\u30d5\u30a9\u30fc\u30e0"
            L"\u304c\u4e0d\u660e\u3067\u3059");
  EXPECT_EQ(shown[0].caption, L"\u30d0\u30fc\u30b8\u30e7\u30f3\u30a8\u30e9\u30fc");
  EXPECT_EQ(shown[0].buttons.size(), 2u);
  EXPECT_EQ(shown[1].text, kUnreadableDesktop);
  EXPECT_EQ(shown[1].caption, kErrorCaption);
  EXPECT_EQ(shown[1].buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_FALSE(FileExists(app.SlotFile(1)));
  EXPECT_EQ(app.CellText(1, 1), kNone);
  EXPECT_EQ(desktop.Dump().received.getItemCount, 0);
}

TEST_F(EndToEnd, SaveAndLoadFindTheIconsInAWorkerWindow) {
  // Windows 10 and 11 during a wallpaper slideshow: the view in a top-level WorkerW.
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()).WithWorkerWindow());
  PelmoraProcess app(folder_.Path());
  SaveScrambleAndLoadMixedIcons(desktop, app);
}

// A program run in a compatibility mode of the Windows 95 family on NT is told platform 1
// (the modes on the Compatibility tab of a 32-bit program): the shell is an NT shell all
// the same, which cannot reach memory of this process by its address.
class NinetyFiveFamilyMode : public EndToEnd, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(NinetyFiveFamilyMode, OnAnNtShellTheSaveRecordsEveryIconAndTheLoadPutsThemBack) {
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()));
  const std::wstring executable = std::wstring(L"pelmora-") + GetParam() + L".exe";
  test_support::WineVersionOverride mode(executable, GetParam());
  CreateDirectoryW((folder_.Path() + L"\\Data").c_str(), nullptr);
  WriteFileBytes(folder_.Path() + L"\\Data\\zt001.ztd", SlotBytes(1280, 1024, 1).Entry("readme", 1, 2).Bytes());
  PelmoraProcess app(folder_.Path(), executable);

  // The NT shell gives the names in UTF-16 on this way too.
  const StandInDump loaded = SaveScrambleAndLoadMixedIcons(desktop, app);
  // The moves went to the list view: the 95 family's way has no folder view.
  EXPECT_EQ(loaded.folderViewCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, NinetyFiveFamilyMode, ::testing::Values(L"win95", L"win98"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& param) {
                           return param.param == std::wstring(L"win95") ? "Windows95" : "Windows98";
                         });

TEST_F(EndToEnd, WithoutADesktopSaveKeepsTheSlotAndLoadSaysSo) {
  StandInDesktop desktop(StandInOptions().WithoutWindow());
  CreateDirectoryW((folder_.Path() + L"\\Data").c_str(), nullptr);
  const std::string held = SlotBytes(1280, 1024, 2).Entry("Documents", 10, 20).Entry("readme", 30, 40).Bytes();
  WriteFileBytes(folder_.Path() + L"\\Data\\zt002.ztd", held);
  PelmoraProcess app(folder_.Path());
  const std::wstring heldDate = app.CellText(1, 2);

  const std::vector<ShownMessage> expected = {{kErrorCaption, kUnreadableDesktop, {L"OK"}}};
  app.SelectRowByKeyboard(2);
  ExpectShown(app.Press(app.SaveButton()), expected);
  EXPECT_EQ(ReadFileBytes(app.SlotFile(2)), held);
  EXPECT_EQ(app.CellText(1, 2), heldDate);
  EXPECT_EQ(app.CellText(2, 2), L"1280\u00d71024");

  app.SelectRowByKeyboard(3);
  ExpectShown(app.Press(app.SaveButton()), expected);
  EXPECT_FALSE(FileExists(app.SlotFile(3)));
  EXPECT_EQ(app.CellText(1, 3), kNone);

  app.SelectRowByKeyboard(2);
  ExpectShown(app.Press(app.LoadButton()), expected);
}

struct HangingShellCase {
  const char* name;
  bool save;
  // Requests the stand-in answers before it hangs, besides the count and, for a load,
  // every label: two positions of a save, the first of a load's two moves.
  int answered;
};

class HangingShell : public EndToEnd, public ::testing::WithParamInterface<HangingShellCase> {};

TEST_P(HangingShell, CommandEndsWithItsMessageAndTheWindowAnswersAgain) {
  const auto icons = static_cast<int>(MixedIcons().size());
  CreateDirectoryW((folder_.Path() + L"\\Data").c_str(), nullptr);
  const std::string held = SlotBytes(kScreenWidth, kScreenHeight, 1).Entry("Documents", 600, 500).Bytes();
  WriteFileBytes(folder_.Path() + L"\\Data\\zt001.ztd", held);
  const int answered = 1 + GetParam().answered + (GetParam().save ? 0 : icons);
  StandInDesktop desktop(StandInOptions::Icons(MixedIcons()).WithoutFolderView().WithHangAfter(answered));
  PelmoraProcess app(folder_.Path());

  const ULONGLONG start = GetTickCount64();
  const std::vector<ShownMessage> shown = app.Press(GetParam().save ? app.SaveButton() : app.LoadButton());
  const ULONGLONG elapsed = GetTickCount64() - start;

  ExpectShown(shown, {{kErrorCaption, kNotAnswering, {L"OK"}}});
  // One request waits out the 5-second limit; the stand-in would hold it for a minute.
  EXPECT_LT(elapsed, 5000u + 10000u);
  EXPECT_EQ(ReadFileBytes(app.SlotFile(1)), held);
  // The window is free again: it answers at once and still lists the slot.
  DWORD_PTR ignored = 0;
  EXPECT_NE(SendMessageTimeoutW(app.Form(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored), 0);
  EXPECT_EQ(app.CellText(2, 1), L"1024\u00d7 768");
}

INSTANTIATE_TEST_SUITE_P(Commands, HangingShell,
                         ::testing::Values(HangingShellCase{"Save", true, 2}, HangingShellCase{"Load", false, 1}),
                         [](const ::testing::TestParamInfo<HangingShellCase>& param) { return param.param.name; });

}  // namespace
}  // namespace e2e
