#pragma once

#include <string_view>

// The grid cells that the slot listing writes: column 1 (date and time) and column 2
// (screen size) of rows 1 to 100. Texts are UTF-8.
class SlotGrid {
 public:
  virtual ~SlotGrid() = default;
  virtual void SetCellText(int column, int row, std::string_view text) = 0;
};

// The main window's grid; the program sets it at start-up.
SlotGrid& Grid();
void SetSlotGrid(SlotGrid* grid);

// Lists every slot in the grid: the date and time of its file and its stored screen
// size, or "なし" for a slot without a file.
void RefreshSlotList();
