/*
 * Pure arithmetic on row numbers and pixel widths, with no state; key moves go through ClampRow,
 * so they stop at the first and last slot instead of wrapping.
 */
#include "slots/GridRules.h"

#include <algorithm>

namespace pelmora {

namespace grid {

// A grid 258 wide leaves 258 - 33 - 68 - 23 = 134.
int DateColumnWidth(int gridWidth) { return gridWidth - kNumberColumnWidth - kSizeColumnWidth - kColumnSlack; }

int ShownColumnWidth(int width) { return std::max(width, 0); }

int ClampRow(int row) { return std::clamp(row, kFirstSlotRow, kLastSlotRow); }

std::optional<int> RowSelectedByClick(int hitRow, int hitColumn) {
  if (hitRow < kFirstSlotRow || hitRow > kLastSlotRow) return std::nullopt;
  if (hitColumn != kDateColumn && hitColumn != kSizeColumn) return std::nullopt;
  return hitRow;
}

int RowAfterKey(int row, MoveKey key, int rowsPerPage) {
  // With 10 rows per page, PageDown from row 95 gives 105, clamped to 100.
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

}  // namespace pelmora
