// End-to-end tests of names that the system code page cannot spell: two shortcuts whose
// names differ only in such characters ("🍣メモ" and "🍜メモ" are both "??メモ" in code
// page 932, "????" in code page 1252) each
// go back to their own place, through the folder view and through the list view, and so
// do icons that share one name, beside such look-alikes; a desktop whose names the code
// page spells gives a slot as before; and a slot of the earlier 8-bit format still loads,
// pairing by its 8-bit labels.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/EndToEnd.h"
#include "e2e/IconSets.h"
#include "support/StandsAt.h"

namespace e2e {
namespace {

const std::string kBlockMagic("ZTUTF16\0", 8);

// A name in the system code page, as the list view's 8-bit answer gives it.
std::string InCodePage(const std::string& utf8) {
  return pelmora::CodePageFromWide(test_support::ToWide(utf8), CP_ACP);
}

// Whether the system code page spells every character of a name.
bool Spells(const std::string& utf8) {
  const std::wstring name = test_support::ToWide(utf8);
  BOOL lost = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), static_cast<int>(name.size()), nullptr, 0, nullptr,
                      &lost);
  return lost == FALSE;
}

// Both dishes as the list view's 8-bit answer gives them: "??メモ" in code page 932.
const std::string kDishesInCodePage = InCodePage(kSushiMemo);
const std::string kTrashInCodePage = InCodePage(kTrash);
// A name that the system code page spells: ごみ箱 in code page 932, Café in 1252.
const std::string kSpelled = Spells(kTrash) ? kTrash : kCafe;

struct StoredEntry {
  std::string label;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A slot file's bytes as every version before the UTF-16 labels wrote it, for a
// 1024 x 768 screen.
std::string EightBitSlot(const std::vector<StoredEntry>& entries) {
  SlotBytes slot(1024, 768, static_cast<std::uint16_t>(entries.size()));
  for (const StoredEntry& entry : entries) {
    slot.Entry(entry.label, entry.x, entry.y);
  }
  return slot.Bytes();
}

struct Way {
  const char* name;
  bool folderView;
};

void PrintTo(const Way& c, std::ostream* out) { *out << c.name; }

class Utf16NamesEndToEnd : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override { PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP(); }

  StandInOptions Options(std::vector<DesktopIcon> icons) const {
    StandInOptions options = StandInOptions::Icons(std::move(icons));
    if (!GetParam().folderView) {
      options.WithoutFolderView();
    }
    return options;
  }

  // The requests of one command went the way under test, one label request per icon.
  void ExpectTheWayTaken(const StandInDump& dump, std::size_t icons) const {
    if (GetParam().folderView) {
      EXPECT_GT(dump.folderViewCalls, 0);
      EXPECT_EQ(dump.received.getItem, 0);
    } else {
      EXPECT_EQ(dump.folderViewCalls, 0);
      EXPECT_EQ(dump.received.getItem, static_cast<int>(icons));
    }
  }

  // Drags every icon elsewhere and loads slot 1 again on the way under test: every icon
  // must stand where it stood when the desktop was saved.
  void ScrambleLoadAndExpectEveryIconBack(const StandInDesktop& desktop, const PelmoraProcess& app,
                                          const StandInDump& saved) const {
    for (std::size_t i = 0; i < saved.items.size(); ++i) {
      ASSERT_TRUE(desktop.PlaceIcon(static_cast<int>(i), 500 + 70 * static_cast<int>(i), 400));
    }
    desktop.ResetLog();
    EXPECT_TRUE(app.Press(app.LoadButton()).empty());

    const StandInDump loaded = desktop.Dump();
    ExpectTheWayTaken(loaded, saved.items.size());
    ASSERT_EQ(loaded.items.size(), saved.items.size());
    for (std::size_t i = 0; i < saved.items.size(); ++i) {
      SCOPED_TRACE(saved.items[i].utf8);
      EXPECT_TRUE(test_support::StandsAt(loaded.items[i], saved.items[i].x, saved.items[i].y));
    }
  }

  TemporaryFolder folder_;
};

TEST_P(Utf16NamesEndToEnd, NamesThatDifferOnlyOutsideTheCodePageEachGoBackToTheirOwnPlace) {
  StandInDesktop desktop(Options(Dishes()));
  PelmoraProcess app(folder_.Path());
  const StandInDump saved = desktop.Dump();
  // The list view's own 8-bit answer cannot tell the two apart.
  ASSERT_EQ(saved.items[0].label, kDishesInCodePage);
  ASSERT_EQ(saved.items[1].label, kDishesInCodePage);

  desktop.ResetLog();
  EXPECT_TRUE(app.Press(app.SaveButton()).empty());
  ExpectTheWayTaken(desktop.Dump(), saved.items.size());
  // The 8-bit records as before, then the UTF-16 labels.
  const std::string file = ReadFileBytes(app.SlotFile(1));
  const std::string records =
      EightBitSlot({{kDishesInCodePage, 40, 20}, {kDishesInCodePage, 40, 110}, {kTrashInCodePage, 150, 20}});
  ASSERT_GT(file.size(), records.size());
  EXPECT_EQ(file.substr(0, records.size()), records);
  EXPECT_EQ(file.substr(records.size(), kBlockMagic.size()), kBlockMagic);

  ScrambleLoadAndExpectEveryIconBack(desktop, app, saved);
}

TEST_P(Utf16NamesEndToEnd, NamesTheCodePageSpellsGiveTheSlotAsBefore) {
  ASSERT_TRUE(Spells(kSpelled)) << "the system code page spells neither ごみ箱 nor Café";
  StandInDesktop desktop(Options({{40, 20, kSpelled}, {40, 110, "readme"}}));
  PelmoraProcess app(folder_.Path());
  EXPECT_TRUE(app.Press(app.SaveButton()).empty());
  EXPECT_EQ(ReadFileBytes(app.SlotFile(1)), EightBitSlot({{InCodePage(kSpelled), 40, 20}, {"readme", 40, 110}}));
}

TEST_P(Utf16NamesEndToEnd, ASlotOfTheEarlierFormatStillLoadsByItsEightBitLabels) {
  CreateDirectoryW((folder_.Path() + L"\\Data").c_str(), nullptr);
  WriteFileBytes(folder_.Path() + L"\\Data\\zt001.ztd",
                 EightBitSlot({{kTrashInCodePage, 200, 300}, {kDishesInCodePage, 330, 210}}));
  StandInDesktop desktop(Options(Dishes()));
  PelmoraProcess app(folder_.Path());

  EXPECT_TRUE(app.Press(app.LoadButton()).empty());

  // Without UTF-16 labels in the slot, the first dish goes where the one "??メモ" was
  // saved; the second finds no saved place of that label left and stays where it is.
  const StandInDump loaded = desktop.Dump();
  ASSERT_EQ(loaded.items.size(), 3u);
  EXPECT_TRUE(test_support::StandsAt(loaded.items[0], 330, 210));
  EXPECT_TRUE(test_support::StandsAt(loaded.items[1], 40, 110));
  EXPECT_TRUE(test_support::StandsAt(loaded.items[2], 200, 300));
}

TEST_P(Utf16NamesEndToEnd, IconsThatShareANameEachGoBackToTheirOwnPlace) {
  // Two pairs: "Report.docx" twice, and "🍣メモ" twice with "🍜メモ", which the code page
  // spells alike, between them.
  StandInDesktop desktop(Options({{40, 20, "Report.docx"},
                                  {40, 110, kSushiMemo},
                                  {40, 200, "readme"},
                                  {150, 20, "Report.docx"},
                                  {150, 110, kRamenMemo},
                                  {150, 200, kSushiMemo}}));
  PelmoraProcess app(folder_.Path());
  const StandInDump saved = desktop.Dump();
  EXPECT_TRUE(app.Press(app.SaveButton()).empty());

  ScrambleLoadAndExpectEveryIconBack(desktop, app, saved);
}

INSTANTIATE_TEST_SUITE_P(Ways, Utf16NamesEndToEnd, ::testing::Values(Way{"FolderView", true}, Way{"ListView", false}),
                         [](const ::testing::TestParamInfo<Way>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace e2e
