#pragma once

// The slot grid's rules beside the listing that fills it (SlotListing): its rows, its
// column widths and how a click or a key moves its selection. Portable, so that they are
// tested without a window.

#include <optional>

#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"

namespace pelmora {

namespace grid {

// Row 0 is the header; rows 1 to 100 are the slots.
inline constexpr int kFirstSlotRow = 1;
inline constexpr int kLastSlotRow = kFirstSlotRow + kSlotCount - 1;

inline constexpr int kNumberColumnWidth = 33;
inline constexpr int kDateColumnWidth = 134;
inline constexpr int kSizeColumnWidth = 68;
inline constexpr int kRowHeight = 16;

// The room that the grid's border and vertical scroll bar take beside the three columns.
inline constexpr int kColumnSlack = 23;

// Width of the date column for a grid of that outer width; not bounded, so it can be zero
// or negative for a very narrow grid.
int DateColumnWidth(int gridWidth);

// The width actually given to a column: list views read negative widths as requests to
// fit the column to its contents, so anything below zero is shown as zero.
int ShownColumnWidth(int width);

// A selectable row: 1 to 100.
int ClampRow(int row);

// The row that a mouse click selects, given the hit row (-1: below the last row or on no
// row) and hit column (-1: right of the last column). Only cells of the date and size
// columns select; the number column and empty space leave the selection alone.
std::optional<int> RowSelectedByClick(int hitRow, int hitColumn);

enum class MoveKey { Up, Down, PageUp, PageDown, Home, End };

// The row that a cursor key moves the selection to; rowsPerPage is the number of rows
// that fit in the grid (at least one row is moved by the page keys).
int RowAfterKey(int row, MoveKey key, int rowsPerPage);

}  // namespace grid

}  // namespace pelmora
