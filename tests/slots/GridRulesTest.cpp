/*
 * Checks the row and column arithmetic of a slot grid through tables of plain numbers. One rule
 * derives a column width that may be negative, and a second raises negative widths to zero. Clicks
 * and keys both give a slot row from 1 to 100, but a click that misses gives no row while a key
 * holds at the ends.
 */
#include "slots/GridRules.h"

#include <gtest/gtest.h>

#include <optional>

namespace pelmora {

namespace {

// The result may go below zero: 100 - 124 gives -24. Raising it is left to ShownColumnWidth, so a
// clamp added here would break the last two cases.
TEST(DateColumnWidth, IsTheGridWidthLess124AndUnbounded) {
  struct Case {
    int gridWidth;
    int expected;
  };
  for (const Case c : {Case{258, 134}, Case{259, 135}, Case{1016, 892}, Case{124, 0}, Case{100, -24}, Case{0, -124}}) {
    EXPECT_EQ(grid::DateColumnWidth(c.gridWidth), c.expected) << "grid width " << c.gridWidth;
  }
}

TEST(ShownColumnWidth, NeverHandsTheListViewANegativeWidth) {
  // -1 and -2 would make a list view fit the column to its texts.
  EXPECT_EQ(grid::ShownColumnWidth(-1), 0);
  EXPECT_EQ(grid::ShownColumnWidth(-2), 0);
  EXPECT_EQ(grid::ShownColumnWidth(-124), 0);
  EXPECT_EQ(grid::ShownColumnWidth(0), 0);
  EXPECT_EQ(grid::ShownColumnWidth(134), 134);
}

TEST(RowSelectedByClick, OnlyDateAndSizeCellsSelect) {
  struct Case {
    int hitRow;
    int hitColumn;
    std::optional<int> expected;
  };
  // A row off the grid is not clamped here: row 101 in column 2 gives nullopt, not 100.
  const Case cases[] = {
      {1, 1, 1},
      {1, 2, 1},
      {100, 1, 100},
      {57, 2, 57},  // cells of columns 1 and 2
      {1, 0, std::nullopt},
      {100, 0, std::nullopt},  // the number column
      {-1, 1, std::nullopt},
      {0, 1, std::nullopt},
      {101, 2, std::nullopt},  // no row hit
      {5, -1, std::nullopt},
      {5, 3, std::nullopt},  // right of the last column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid::RowSelectedByClick(c.hitRow, c.hitColumn), c.expected)
        << "row " << c.hitRow << ", column " << c.hitColumn;
  }
}

TEST(RowAfterKey, MovesWithinTheSlotRows) {
  using grid::MoveKey;
  struct Case {
    int row;
    MoveKey key;
    int rowsPerPage;
    int expected;
  };
  // 96 + 7 = 103 is held at 100, and 3 - 7 = -4 at 1. Page sizes 0 and -3 count as 1.
  const Case cases[] = {
      {1, MoveKey::Down, 7, 2},       {2, MoveKey::Up, 7, 1},
      {1, MoveKey::Up, 7, 1},         {100, MoveKey::Down, 7, 100},  // the ends hold
      {1, MoveKey::PageDown, 7, 8},   {96, MoveKey::PageDown, 7, 100},
      {50, MoveKey::PageUp, 7, 43},   {3, MoveKey::PageUp, 7, 1},
      {10, MoveKey::PageDown, 0, 11}, {10, MoveKey::PageUp, -3, 9},  // a page is at least a row
      {42, MoveKey::Home, 7, 1},      {42, MoveKey::End, 7, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid::RowAfterKey(c.row, c.key, c.rowsPerPage), c.expected)
        << "row " << c.row << ", key " << static_cast<int>(c.key) << ", page " << c.rowsPerPage;
  }
}

TEST(ClampRow, KeepsRowsOneToHundred) {
  EXPECT_EQ(grid::ClampRow(0), 1);
  EXPECT_EQ(grid::ClampRow(-5), 1);
  EXPECT_EQ(grid::ClampRow(1), 1);
  EXPECT_EQ(grid::ClampRow(100), 100);
  EXPECT_EQ(grid::ClampRow(101), 100);
}

}  // namespace

}  // namespace pelmora
