#include "app/GridRules.h"

#include <gtest/gtest.h>

#include <optional>

namespace pelmora {

namespace {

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
  const Case cases[] = {
      {1, 1, 1},    {1, 2, 1},     {100, 1, 100}, {57, 2, 57},             // cells of columns 1 and 2
      {1, 0, std::nullopt},   {100, 0, std::nullopt},                        // the number column
      {-1, 1, std::nullopt},  {0, 1, std::nullopt},  {101, 2, std::nullopt}, // no row hit
      {5, -1, std::nullopt},  {5, 3, std::nullopt},                          // right of the last column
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

// The main window's controls as they stand at creation, in a client area of 268 x 215.
struct AnchorCase {
  const char* name;
  layout::Rect initial;
  layout::Anchors anchors;
};
constexpr layout::Size kDesign{268, 215};
constexpr AnchorCase kSave{"save", {10, 8, 50, 25}, {true, true, false, false}};
constexpr AnchorCase kGrid{"grid", {8, 40, 258, 140}, {true, true, true, true}};
constexpr AnchorCase kEnd{"end", {192, 190, 75, 25}, {false, false, true, true}};

TEST(AnchoredRect, KeepsTheDistancesToTheFollowedEdges) {
  struct Case {
    layout::Size client;
    layout::Rect save;
    layout::Rect grid;
    layout::Rect end;
  };
  const Case cases[] = {
      {kDesign, kSave.initial, kGrid.initial, kEnd.initial},
      // 100 wider and 60 higher: the grid stretches, the exit button follows the corner.
      {{368, 275}, {10, 8, 50, 25}, {8, 40, 358, 200}, {292, 250, 75, 25}},
      // 40 narrower and 20 lower.
      {{228, 195}, {10, 8, 50, 25}, {8, 40, 218, 120}, {152, 170, 75, 25}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::AnchoredRect(kSave.initial, kSave.anchors, kDesign, c.client), c.save);
    EXPECT_EQ(layout::AnchoredRect(kGrid.initial, kGrid.anchors, kDesign, c.client), c.grid);
    EXPECT_EQ(layout::AnchoredRect(kEnd.initial, kEnd.anchors, kDesign, c.client), c.end);
  }
}

TEST(AnchoredRect, AStretchedControlShrinksToNothingButNotBelow) {
  const layout::Rect grid = layout::AnchoredRect(kGrid.initial, kGrid.anchors, kDesign, {0, 0});
  EXPECT_EQ(grid, (layout::Rect{8, 40, 0, 0}));
  // The exit button is not stretched: it keeps its size and goes off the top left.
  const layout::Rect end = layout::AnchoredRect(kEnd.initial, kEnd.anchors, kDesign, {0, 0});
  EXPECT_EQ(end, (layout::Rect{-76, -25, 75, 25}));
}

TEST(AnchoredRect, FollowsOnlyTheFarEdgesWhenAskedTo) {
  // Right only: moves sideways; bottom only: moves down; neither edge of an axis: stays.
  const layout::Rect initial{20, 30, 40, 50};
  const layout::Size grown{kDesign.width + 7, kDesign.height + 9};
  EXPECT_EQ(layout::AnchoredRect(initial, {false, true, true, false}, kDesign, grown), (layout::Rect{27, 30, 40, 50}));
  EXPECT_EQ(layout::AnchoredRect(initial, {true, false, false, true}, kDesign, grown), (layout::Rect{20, 39, 40, 50}));
  EXPECT_EQ(layout::AnchoredRect(initial, {false, false, false, false}, kDesign, grown), initial);
}

}  // namespace

}  // namespace pelmora
