#pragma once

// The slot list grid: a common-controls list view in report view that behaves like a
// fixed grid of 3 columns and 101 rows. Row 0 is the header; row n is item n - 1. Cell
// texts live in the list view itself, so that any client reading item texts sees them.

#include <windows.h>

#include <string_view>

#include "slots/SlotListing.h"

namespace pelmora {

class SlotListView final : public SlotGrid {
 public:
  SlotListView() = default;
  SlotListView(const SlotListView&) = delete;
  SlotListView& operator=(const SlotListView&) = delete;
  ~SlotListView() override;

  // Makes the list view as a child of parent, with its columns and 100 empty rows, and
  // selects row 1. The font must outlive the control.
  void Create(HWND parent, int id, const RECT& place, HFONT font);

  HWND Handle() const { return handle_; }

  // Column 0 to 2; row 0 sets a header text, rows 1 to 100 a cell. Texts are UTF-8.
  void SetCellText(int column, int row, std::string_view text) override;

  // The selected row, 1 to 100.
  int SelectedRow() const;
  void SelectRow(int row);

  // Gives column 1 a width, shown as zero when it is below zero.
  void SetDateColumnWidth(int width);

  // The parent's WM_MEASUREITEM and WM_DRAWITEM for this control.
  static void MeasureRow(MEASUREITEMSTRUCT& measure);
  void DrawRow(const DRAWITEMSTRUCT& draw) const;

  // The parent's WM_NOTIFY from this control; true when the answer is `result`.
  bool HandleNotify(const NMHDR& header, LRESULT& result) const;

 private:
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                                   DWORD_PTR self);
  static LRESULT CALLBACK HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                                     DWORD_PTR self);
  LRESULT OnListMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OwnHeaderDrawing(int column) const;
  void DrawHeaderItem(const DRAWITEMSTRUCT& draw) const;
  void OnClick(LPARAM position);
  bool OnKey(WPARAM key);

  HWND handle_ = nullptr;
  HWND header_ = nullptr;
  // Set while this class moves the selection itself; other changes are refused.
  bool selecting_ = false;
};

}  // namespace pelmora
