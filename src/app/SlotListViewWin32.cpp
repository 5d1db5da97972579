/*
 * Turns a list view into a fixed grid by taking over its input, its selection and its painting.
 * Create comes first, since the other methods send their messages to the window it makes. Clicks
 * and keys pass from ListProc through OnListMessage to OnClick or OnKey, where the grid rules
 * choose a row and SelectRow applies it. SelectRow raises selecting_ around its change, and
 * HandleNotify, which the parent calls, refuses selection changes made while that flag is down.
 * The parent's WM_DRAWITEM leads to DrawRow, while the header cells are drawn from the list's own
 * subclass procedure.
 */
#include "app/SlotListViewWin32.h"

#include <commctrl.h>

#include <array>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "slots/GridRules.h"
#include "app/SupportWin32.h"

namespace pelmora {

namespace {

// A subclass is known by its procedure and id together, so one id serves both procedures; removal
// must name the same pair.
constexpr UINT_PTR kSubclassId = 1;

// HDS_NOSIZING, which the headers declare from Windows Vista on only. Older systems
// ignore the bit; there the header's own procedure below keeps the dividers still.
constexpr LONG_PTR kHeaderNoSizing = 0x0800;

// Indexed by column number, so the order here must stay number, date, size.
constexpr std::array<int, kColumnCount> kInitialWidths = {grid::kNumberColumnWidth, grid::kDateColumnWidth,
                                                          grid::kSizeColumnWidth};

// Returns at most 255 characters, since the buffer also holds the terminator; a longer text comes
// back cut. The message answers with the length copied, so an empty cell gives an empty string.
std::wstring ItemText(HWND list, int item, int column) {
  std::array<wchar_t, 256> buffer{};
  LVITEMW request{};
  request.iSubItem = column;
  request.pszText = buffer.data();
  request.cchTextMax = static_cast<int>(buffer.size());
  const auto length =
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request));
  return std::wstring(buffer.data(), static_cast<std::size_t>(length));
}

int ColumnWidth(HWND list, int column) {
  return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

}  // namespace

// A live window would go on calling the procedures with the address of a destroyed object, so they
// are detached here. After the parent has destroyed the list, handle_ still holds the old value,
// and IsWindow is what tells that nothing is left to detach. The window itself is left to its
// parent.
SlotListView::~SlotListView() {
  if (handle_ != nullptr && IsWindow(handle_)) {
    RemoveWindowSubclass(handle_, ListProc, kSubclassId);
    if (header_ != nullptr && IsWindow(header_)) RemoveWindowSubclass(header_, HeaderProc, kSubclassId);
  }
}

void SlotListView::Create(HWND parent, int id, const RECT& place, HFONT font) {
  // Owner-drawn rows give every row the same height of 16 and let the number column look
  // like the fixed column of a grid; the texts stay in the list view all the same.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                      LVS_NOSORTHEADER | LVS_OWNERDRAWFIXED;
  handle_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, place.left, place.top, place.right - place.left,
                            place.bottom - place.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (handle_ == nullptr) throw std::runtime_error("the slot list could not be created");
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER;
  // The first value is a mask: only these three bits change, and the other extended styles stay as
  // they are.
  SendMessageW(handle_, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);

  for (int column = 0; column < kColumnCount; ++column) {
    LVCOLUMNW definition{};
    definition.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT;
    definition.fmt = LVCFMT_LEFT;
    definition.cx = kInitialWidths[static_cast<std::size_t>(column)];
    definition.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(handle_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&definition));
  }
  // This only reserves room for the rows; the loop below makes them, item 0 for row 1 up to item
  // 99 for row 100.
  SendMessageW(handle_, LVM_SETITEMCOUNT, grid::kLastSlotRow, 0);
  for (int item = 0; item < grid::kLastSlotRow; ++item) {
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.iItem = item;
    row.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(handle_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
  }

  // The header's dividers must neither move nor offer the sizing cursor.
  header_ = reinterpret_cast<HWND>(SendMessageW(handle_, LVM_GETHEADER, 0, 0));
  if (header_ != nullptr) {
    SetWindowLongPtrW(header_, GWL_STYLE, GetWindowLongPtrW(header_, GWL_STYLE) | kHeaderNoSizing);
    // The header is a child of the list view with a window procedure of its own, so it needs a
    // subclass of its own.
    SetWindowSubclass(header_, HeaderProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    for (int column = 0; column < kColumnCount; ++column) OwnHeaderDrawing(column);
  }
  // ListProc gets this address back with each message, so the object must not move while the
  // window is subclassed; the deleted copy operations help to keep that rule.
  SetWindowSubclass(handle_, ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  SelectRow(grid::kFirstSlotRow);
}

// Row 0 goes to the header and row n to item n - 1, so row 5 writes item 4. A column or row
// outside the grid throws before anything is sent. The wide copy must live until SendMessageW
// returns, because the message only carries a pointer to it.
void SlotListView::SetCellText(int column, int row, std::string_view text) {
  if (column < 0 || column >= kColumnCount || row < 0 || row > grid::kLastSlotRow) {
    throw std::out_of_range("no such cell in the slot list: column " + std::to_string(column) + ", row " +
                            std::to_string(row));
  }
  std::wstring wide = ToWide(text);
  if (row == 0) {
    LVCOLUMNW definition{};
    definition.mask = LVCF_TEXT;
    definition.pszText = wide.data();
    SendMessageW(handle_, LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&definition));
    // The flag is set again after the text, so that DrawHeaderItem goes on drawing this column
    // even if the list view rewrote the header item's format.
    OwnHeaderDrawing(column);
    return;
  }
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = wide.data();
  SendMessageW(handle_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&cell));
}

// A start of -1 searches from the first item. With nothing selected the answer is -1, which
// becomes row 0 and is clamped to row 1, so callers get a valid row in any case.
int SlotListView::SelectedRow() const {
  const auto item = SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  return grid::ClampRow(static_cast<int>(item) + 1);
}

void SlotListView::SelectRow(int row) {
  // Row 150 is clamped to 100 and gives item 99; row 0 gives item 0.
  const int item = grid::ClampRow(row) - 1;
  // The list view sends LVN_ITEMCHANGING to the parent before LVM_SETITEMSTATE returns, so the
  // flag has to be up for just this one call. In a single-selection list the old row loses its
  // selection within the same call, and HandleNotify must let that change pass too.
  selecting_ = true;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(handle_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
  selecting_ = false;
  // FALSE means that a partly visible row is not enough: the list scrolls until the whole row
  // shows.
  SendMessageW(handle_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

void SlotListView::OwnHeaderDrawing(int column) const {
  // The header row is drawn like the rest of the grid: text 2 pixels in from the cell's
  // edges and clipped, where the header's own drawing would cut "画面サイズ" short with
  // an ellipsis. The text stays in the header for anyone who asks for it.
  if (header_ == nullptr) return;
  HDITEMW item{};
  // The format is read first and written back with one bit added, so that the alignment and the
  // text flag survive. If it can't be read, the column keeps the header's own drawing.
  item.mask = HDI_FORMAT;
  if (!SendMessageW(header_, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item))) return;
  item.fmt |= HDF_OWNERDRAW;
  SendMessageW(header_, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

// Runs for one header cell at a time, with itemID as the column number. The buffer starts zeroed
// and its last character is set to zero after the call, so the length count ends inside it; at
// most 63 characters are drawn. The edge comes last, so that neither the fill nor the text covers
// it.
void SlotListView::DrawHeaderItem(const DRAWITEMSTRUCT& draw) const {
  RECT cell = draw.rcItem;
  HDC dc = draw.hDC;
  FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
  std::array<wchar_t, 64> text{};
  HDITEMW item{};
  item.mask = HDI_TEXT;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  SendMessageW(header_, HDM_GETITEMW, draw.itemID, reinterpret_cast<LPARAM>(&item));
  text.back() = L'\0';
  // The device context is lent by the header, so its mode and colour are put back before
  // returning.
  const int savedMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF savedColour = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  ExtTextOutW(dc, cell.left + 2, cell.top + 2, ETO_CLIPPED, &cell, text.data(), static_cast<UINT>(wcslen(text.data())),
              nullptr);
  SetTextColor(dc, savedColour);
  SetBkMode(dc, savedMode);
  DrawEdge(dc, &cell, BDR_RAISEDINNER, BF_RECT);
}

void SlotListView::SetDateColumnWidth(int width) {
  // The list view reads widths of -1 and -2 as requests for automatic sizing, so a negative result
  // from a narrow window has to become 0 first.
  SendMessageW(handle_, LVM_SETCOLUMNWIDTH, kDateColumn, MAKELPARAM(grid::ShownColumnWidth(width), 0));
}

// Static, because the parent is asked for the row height while the list view is still being
// created, before handle_ is set.
void SlotListView::MeasureRow(MEASUREITEMSTRUCT& measure) { measure.itemHeight = grid::kRowHeight; }

void SlotListView::DrawRow(const DRAWITEMSTRUCT& draw) const {
  const int item = static_cast<int>(draw.itemID);
  // The list view is asked for the selection; itemState serves only for the focus further down.
  const bool selected = (SendMessageW(handle_, LVM_GETITEMSTATE, draw.itemID, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  HDC dc = draw.hDC;
  const int savedMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF savedColour = GetTextColor(dc);
  // Each cell starts where the one before it ended: from a left edge of 0, widths of 30, 120 and
  // 80 would give cells at 0, 30 and 150. A column of width 0 draws nothing and moves nothing.
  int left = draw.rcItem.left;
  for (int column = 0; column < kColumnCount; ++column) {
    const int width = ColumnWidth(handle_, column);
    RECT cell{left, draw.rcItem.top, left + width, draw.rcItem.bottom};
    left += width;
    if (width <= 0) continue;
    // The number column is the grid's fixed column: button face, never shown as selected.
    int background = COLOR_WINDOW;
    int foreground = COLOR_WINDOWTEXT;
    if (column == kNumberColumn) {
      background = COLOR_BTNFACE;
    } else if (selected) {
      background = COLOR_HIGHLIGHT;
      foreground = COLOR_HIGHLIGHTTEXT;
    }
    FillRect(dc, &cell, GetSysColorBrush(background));
    SetTextColor(dc, GetSysColor(foreground));
    const std::wstring text = ItemText(handle_, item, column);
    ExtTextOutW(dc, cell.left + 2, cell.top + 2, ETO_CLIPPED, &cell, text.c_str(), static_cast<UINT>(text.size()),
                nullptr);
  }
  if (selected && (draw.itemState & ODS_FOCUS) != 0) {
    // After the loop, left is the right edge of the last column, so the focus frame spans the date
    // and size columns and leaves out the number column.
    RECT focus{draw.rcItem.left + ColumnWidth(handle_, kNumberColumn), draw.rcItem.top, left, draw.rcItem.bottom};
    if (focus.right > focus.left) DrawFocusRect(dc, &focus);
  }
  SetTextColor(dc, savedColour);
  SetBkMode(dc, savedMode);
}

bool SlotListView::HandleNotify(const NMHDR& header, LRESULT& result) const {
  if (header.code == LVN_ITEMCHANGING) {
    // Only this class moves the selection; anything else would leave no row or a row
    // the user did not choose.
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // The exclusive or leaves the selected bit set only when it differs between the old and new
    // state, so a change of focus alone passes. Answering TRUE to this notification refuses the
    // change.
    if ((change.uChanged & LVIF_STATE) != 0 && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0 &&
        !selecting_) {
      result = TRUE;
      return true;
    }
  }
  return false;
}

LRESULT CALLBACK SlotListView::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
  // The error box is owned by the top-level window, so it blocks the whole main window and not
  // just the list.
  return Guarded(GetAncestor(window, GA_ROOT), 0,
                 [&] { return reinterpret_cast<SlotListView*>(self)->OnListMessage(message, wParam, lParam); });
}

LRESULT CALLBACK SlotListView::HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR) {
  // Over a divider the header would show its sizing cursor; the columns are fixed.
  if (message == WM_SETCURSOR) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    return TRUE;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// Returning here keeps a message from the list view's own procedure; a break hands it on through
// DefSubclassProc. The mouse buttons are kept back, so the list view can't select, drag or start a
// marquee by itself.
LRESULT SlotListView::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnClick(lParam); return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      // No context menu, no marquee, no drag: the other buttons only take the focus.
      SetFocus(handle_);
      return 0;
    case WM_KEYDOWN:
      if (OnKey(wParam)) return 0;
      break;
    // The header sends WM_DRAWITEM and WM_NOTIFY to its parent, which is this list view and not
    // the main window, so both are answered here.
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw != nullptr && draw->CtlType == ODT_HEADER && draw->hwndItem == header_) {
        DrawHeaderItem(*draw);
        return TRUE;
      }
      break;
    }
    case WM_CHAR:
      // No incremental search by typing and no editing: typed characters do nothing.
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header != nullptr && header->hwndFrom == header_) {
        switch (header->code) {
          // TRUE stops the drag of a divider before it begins. The header may send the ANSI or the
          // wide form of the code, so both are listed.
          case HDN_BEGINTRACKA:
          case HDN_BEGINTRACKW: return TRUE;
          case HDN_DIVIDERDBLCLICKA:
          // Kept from the list view, which would otherwise fit the column's width to its contents.
          case HDN_DIVIDERDBLCLICKW: return 0;
          default: break;
        }
      }
      break;
    }
    // The procedures must be detached before the window is gone; the message still goes on to the
    // list view's own clean-up.
    case WM_NCDESTROY:
      RemoveWindowSubclass(handle_, ListProc, kSubclassId);
      if (header_ != nullptr) RemoveWindowSubclass(header_, HeaderProc, kSubclassId);
      break;
    default: break;
  }
  return DefSubclassProc(handle_, message, wParam, lParam);
}

void SlotListView::OnClick(LPARAM position) {
  SetFocus(handle_);
  LVHITTESTINFO hit{};
  // The cast to short keeps the sign: 0xFFFF means -1, not 65535.
  hit.pt.x = static_cast<short>(LOWORD(position));
  hit.pt.y = static_cast<short>(HIWORD(position));
  const auto item = SendMessageW(handle_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // A miss gives -1 for both row and column, which RowSelectedByClick refuses, so the selection
  // stays. A click on the number column takes the focus but selects nothing either.
  const int hitRow = item < 0 ? -1 : static_cast<int>(item) + 1;
  if (const auto row = grid::RowSelectedByClick(hitRow, item < 0 ? -1 : hit.iSubItem)) SelectRow(*row);
}

// True means that the key is used up and the list view must not see it. The movement keys are used
// up even at the first or last row, where the selection can't go further.
bool SlotListView::OnKey(WPARAM key) {
  grid::MoveKey move{};
  switch (key) {
    case VK_UP: move = grid::MoveKey::Up; break;
    case VK_DOWN: move = grid::MoveKey::Down; break;
    case VK_PRIOR: move = grid::MoveKey::PageUp; break;
    case VK_NEXT: move = grid::MoveKey::PageDown; break;
    case VK_HOME: move = grid::MoveKey::Home; break;
    case VK_END: move = grid::MoveKey::End; break;
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
      // Tab belongs to the window; left and right only scroll a report view sideways.
      return false;
    default:
      // Every other key (space, Ctrl with +, F2 ...) would change the selection or the
      // columns in a plain list view.
      return true;
  }
  const int rowsPerPage = static_cast<int>(SendMessageW(handle_, LVM_GETCOUNTPERPAGE, 0, 0));
  // With 7 rows to a page, Page Down leads from row 5 to row 12, and from row 98 to row 100.
  SelectRow(grid::RowAfterKey(SelectedRow(), move, rowsPerPage));
  return true;
}

}  // namespace pelmora
