/*
 * Checks what RefreshSlotList puts into the grid: column 1 gets the file's local write time or the
 * none text, column 2 the screen size held in the file. The fixture tests place files in the
 * temporary data folder, refresh, and read the recorded cells back, so a cell left alone shows its
 * earlier text or nothing. Paths and grid rows count slots from 1 but Write takes an index from 0:
 * Write(4) makes the file of row 5.
 */
#include <gtest/gtest.h>

#include <string>

#include "SlotTestSupport.h"
#include "fakes/ExpectedTexts.h"
#include "fakes/SlotBytes.h"
#include "slots/SlotCodec.h"
#include "slots/SlotFile.h"
#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"

namespace pelmora {

TEST(SlotListingTexts, FormatTheTimeAndTheScreenSize) {
  EXPECT_EQ(FormatSlotTime({2009, 3, 7, 14, 5, 8}), "2009/03/07  14:05:08");
  EXPECT_EQ(FormatSlotTime({1975, 12, 31, 0, 0, 0}), "1975/12/31  00:00:00");
  EXPECT_EQ(FormatSlotTime({2107, 1, 1, 23, 59, 58}), "2107/01/01  23:59:58");

  // Each number is padded on the left to four places, a minus sign taking one of them: 7 becomes
  // three blanks and the digit. 12345 is longer and stays whole.
  EXPECT_EQ(FormatScreenSize(1024, 768), "1024× 768");
  EXPECT_EQ(FormatScreenSize(800, 600), " 800× 600");
  EXPECT_EQ(FormatScreenSize(12345, 7), "12345×   7");
  EXPECT_EQ(FormatScreenSize(-1, 0), "  -1×   0");
}

TEST_F(SlotFolderTest, WithoutADataFolderEverySlotReadsNone) {
  RefreshSlotList(Slots(), grid_);
  for (int row = 1; row <= 100; ++row) {
    EXPECT_EQ(grid_.Cell(1, row), expected::kNone) << row;
  }
  // Nothing else is written: column 2 stays as it was.
  EXPECT_EQ(grid_.cells.size(), 100u);
  EXPECT_EQ(grid_.writes, 100);
}

TEST_F(SlotFolderTest, ASlotShowsTheTimeOfItsFileAndItsScreenSize) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* expected;
  };
  // Odd seconds show as the even second below; a time the DOS format cannot hold (before
  // 1980, after 2107) shows the same way.
  const Case cases[] = {
      {2009, 3, 7, 14, 5, 9, "2009/03/07  14:05:08"},
      {2024, 11, 30, 23, 59, 58, "2024/11/30  23:59:58"},
      {1975, 6, 1, 10, 20, 31, "1975/06/01  10:20:30"},
      {2150, 1, 2, 3, 4, 5, "2150/01/02  03:04:04"},
  };
  std::filesystem::create_directories(DataFolderOnDisk());
  // Slot 100 is written once and must keep its own size in each pass, whatever row 5 shows.
  WriteBytes(SlotPath(100), EncodeSlotFile(IconLayout{}, {800, 600}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    layout_ = Layout({Entry(std::string("Trash\0", 6), 20, -3)});
    Write(4);
    // The time is set after Write, because writing the file would stamp it with the present time.
    SetLocalWriteTime(SlotPath(5), c.year, c.month, c.day, c.hour, c.minute, c.second);

    grid_.cells.clear();
    RefreshSlotList(Slots(), grid_);
    EXPECT_EQ(grid_.Cell(1, 5), c.expected);
    EXPECT_EQ(grid_.Cell(2, 5), "1024× 768");
    EXPECT_EQ(grid_.Cell(2, 100), " 800× 600");
    EXPECT_EQ(grid_.Cell(1, 4), expected::kNone);
    EXPECT_EQ(grid_.Cell(2, 4), std::nullopt);
    ClearLayout(layout_);
  }
}

TEST_F(SlotFolderTest, TheSizeComesFromBytes14To21Only) {
  std::filesystem::create_directories(DataFolderOnDisk());
  const std::vector<std::byte> good = SlotBytes(1280, 1024, 0).ByteVector();
  struct Case {
    std::vector<std::byte> bytes;
    const char* expected;
  };
  // The width is in bytes 14 to 17 and the height in 18 to 21, so 22 bytes are just enough and 21
  // cut the height short.
  const Case cases[] = {
      // A wrong header is listed like any other file.
      {Concat({TextBytes("garbage!garbag"), std::vector<std::byte>(good.begin() + 14, good.end())}), "1280×1024"},
      {std::vector<std::byte>(good.begin(), good.begin() + 22), "1280×1024"},
      // Too short to hold the size: the size cell is emptied.
      {std::vector<std::byte>(good.begin(), good.begin() + 21), ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
    WriteBytes(SlotPath(1), c.bytes);
    grid_.cells.clear();
    // With an old text in place, an emptied cell can be told from one that was never written.
    grid_.SetCellText(2, 1, "old");
    RefreshSlotList(Slots(), grid_);
    EXPECT_EQ(grid_.Cell(2, 1), c.expected);
    ASSERT_TRUE(grid_.Cell(1, 1).has_value());
    // These files carry the time of the test run, so only the length of the text can be checked.
    EXPECT_EQ(grid_.Cell(1, 1)->size(), std::string("2009/03/07  14:05:08").size()) << *grid_.Cell(1, 1);
  }
}

TEST_F(SlotFolderTest, ASlotThatCannotBeOpenedKeepsItsRow) {
  // A folder under the slot's name exists but cannot be opened as a file.
  std::filesystem::create_directories(SlotPath(3));
  grid_.SetCellText(1, 3, "2001/01/01  00:00:00");
  grid_.SetCellText(2, 3, " 640× 480");
  RefreshSlotList(Slots(), grid_);
  EXPECT_EQ(grid_.Cell(1, 3), "2001/01/01  00:00:00");
  EXPECT_EQ(grid_.Cell(2, 3), " 640× 480");
  EXPECT_EQ(grid_.Cell(1, 2), expected::kNone);
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(SlotFolderTest, ADeletedSlotReadsNoneAndKeepsItsOldSize) {
  Write(0);
  RefreshSlotList(Slots(), grid_);
  EXPECT_EQ(grid_.Cell(2, 1), "1024× 768");

  std::filesystem::remove(SlotPath(1));
  RefreshSlotList(Slots(), grid_);
  EXPECT_EQ(grid_.Cell(1, 1), expected::kNone);
  EXPECT_EQ(grid_.Cell(2, 1), "1024× 768");
}

}  // namespace pelmora
