#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Services.h"
#include "slots/SlotFolder.h"

namespace pelmora {

// The grid's columns: the slot number, the date and time of the slot's file, and its
// stored screen size.
inline constexpr int kNumberColumn = 0;
inline constexpr int kDateColumn = 1;
inline constexpr int kSizeColumn = 2;
inline constexpr int kColumnCount = 3;

// The grid cells that the slot listing writes: column 1 (date and time) and column 2
// (screen size) of rows 1 to 100. Texts are UTF-8.
class SlotGrid {
 public:
  virtual ~SlotGrid() = default;
  virtual void SetCellText(int column, int row, std::string_view text) = 0;
};

// Lists every slot of the data folder in the grid: the date and time of its file and its
// stored screen size, or "なし" for a slot without a file.
void RefreshSlotList(const DataFolder& folder, SlotGrid& grid);

// Column 1's text for a time of last writing, as "2009/03/07  14:05:08".
std::string FormatSlotTime(const LocalTimeStamp& time);

// Column 2's text for a stored screen size, as "1024× 768": each number right-aligned in
// four places.
std::string FormatScreenSize(std::int32_t width, std::int32_t height);

}  // namespace pelmora
