/*
 * Works out slot rows and control rectangles as plain arithmetic, with no window calls and no
 * stored state. Clicks and keys become rows between kFirstSlotRow and kLastSlotRow, or no row for
 * a click outside the date and size columns. AnchoredRect applies the one-axis rule of Place
 * twice, first across and then down.
 */
#include "app/GridRules.h"

#include <algorithm>

namespace pelmora {

namespace grid {

int DateColumnWidth(int gridWidth) { return gridWidth - kNumberColumnWidth - kSizeColumnWidth - kColumnSlack; }

int ShownColumnWidth(int width) { return std::max(width, 0); }

int ClampRow(int row) { return std::clamp(row, kFirstSlotRow, kLastSlotRow); }

std::optional<int> RowSelectedByClick(int hitRow, int hitColumn) {
  if (hitRow < kFirstSlotRow || hitRow > kLastSlotRow) return std::nullopt;
  if (hitColumn != kDateColumn && hitColumn != kSizeColumn) return std::nullopt;
  return hitRow;
}

int RowAfterKey(int row, MoveKey key, int rowsPerPage) {
  // A list too low to show a whole row can report 0 rows, and the page keys must still move by 1.
  const int page = std::max(rowsPerPage, 1);
  switch (key) {
    case MoveKey::Up: return ClampRow(row - 1);
    case MoveKey::Down: return ClampRow(row + 1);
    case MoveKey::PageUp: return ClampRow(row - page);
    case MoveKey::PageDown: return ClampRow(row + page);
    case MoveKey::Home: return kFirstSlotRow;
    case MoveKey::End: return kLastSlotRow;
  }
  return ClampRow(row);
}

}  // namespace grid

namespace layout {

namespace {

// One axis: the start and length along it, given which of its two edges are followed.
void Place(int initialStart, int initialLength, bool nearEdge, bool farEdge, int growth, int& start, int& length) {
  start = initialStart;
  length = initialLength;
  // With start 8, length 258 and growth 40, both edges give length 298, the far edge alone gives
  // start 48, and otherwise nothing changes.
  if (nearEdge && farEdge) {
    length = std::max(initialLength + growth, 0);
  } else if (farEdge) {
    start = initialStart + growth;
  }
}

}  // namespace

Rect AnchoredRect(const Rect& initial, Anchors anchors, Size initialClient, Size client) {
  Rect placed;
  Place(initial.left, initial.width, anchors.left, anchors.right, client.width - initialClient.width, placed.left,
        placed.width);
  Place(initial.top, initial.height, anchors.top, anchors.bottom, client.height - initialClient.height, placed.top,
        placed.height);
  return placed;
}

}  // namespace layout

}  // namespace pelmora
