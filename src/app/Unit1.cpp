/*
 * Makes the main window and connects its controls with the commands. Create registers the class
 * and makes the window, whose first messages bind it to the object, build the controls and let
 * FormCreate fill the grid. Afterwards WindowProc hands messages to OnMessage, and a button click
 * arrives there as WM_COMMAND and runs SaveLayout or RestoreLayout on commands_ with the selected
 * slot. A resize places the controls anew from their design rectangles and then fits the date
 * column. Show needs a window, so it comes after Create.
 */
#include "app/Unit1.h"

#include <commctrl.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/FilePathWin32.h"
#include "platform/Utf16Win32.h"
#include "slots/GridRules.h"
#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"

namespace pelmora {

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// The outer size, with caption and borders. The client area left inside depends on the system's
// settings, which is why WM_CREATE measures it.
constexpr int kWindowWidth = 284;
constexpr int kWindowHeight = 249;

// Control ids; 1 and 2 are left out because the dialog keys send them as IDOK and IDCANCEL.
constexpr int kIdSave = 101;
constexpr int kIdGrid = 102;
constexpr int kIdLoad = 103;
constexpr int kIdEnd = 104;

struct ControlPlace {
  layout::Rect rect;
  layout::Anchors anchors;
};

constexpr ControlPlace kSavePlace{{10, 8, 50, 25}, {true, true, false, false}};
constexpr ControlPlace kGridPlace{{8, 40, 258, 140}, {true, true, true, true}};
constexpr ControlPlace kLoadPlace{{69, 8, 50, 25}, {true, true, false, false}};
constexpr ControlPlace kEndPlace{{192, 190, 75, 25}, {false, false, true, true}};

layout::Size ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

RECT ToRect(const layout::Rect& rect) { return {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height}; }

// BM_CLICK makes the button send its usual BN_CLICKED, so Enter takes the same path through
// OnCommand as the mouse.
void ClickButton(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

}  // namespace

// The grid is declared ahead of commands_ and so is already constructed when it is handed over
// here. The code page is passed by address and must outlive this object.
TForm1::TForm1(HINSTANCE instance, FileServices& files, UserServices& user, DesktopAccess& desktop,
               const CodePage& codePage)
    : instance_(instance), commands_{files, user, desktop, StrGridHaichi, &codePage, {}, false} {}

// Destroying the window in the destructor's body lets its last messages still find the grid and
// fonts, which are members and go afterwards. After an ordinary close handle_ is already null and
// nothing happens.
TForm1::~TForm1() {
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
}

void TForm1::Create() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A class brush may be given as a system colour's number plus one; the one keeps colour 0 apart
  // from no brush at all.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClassName;
  // Registering a name that already exists fails as well, so Create can succeed only once in a
  // process.
  if (RegisterClassExW(&windowClass) == 0) throw std::runtime_error("the main window class could not be registered");

  // Centred on the whole screen, as the screen's width and height give it.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2;
  // On a screen of 1920 by 1080 this gives left 818 and top 415, the half pixel being dropped.
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2;
  // The result isn't needed: WindowProc stores the handle while this call is running, and clears
  // it again if the window is destroyed before the call returns.
  CreateWindowExW(0, kClassName, kApplicationTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, left, top, kWindowWidth,
                  kWindowHeight, nullptr, nullptr, instance_, this);
  if (handle_ == nullptr) throw std::runtime_error("the main window could not be created");
}

void TForm1::Show(int showCommand) {
  ShowWindow(handle_, showCommand);
  UpdateWindow(handle_);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object travels in the creation parameter and is stored in the window itself. handle_ has
  // to be set this early because the WM_CREATE handler already uses it. Messages that come before
  // this one find no object and get the default answer.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Cleared at the window's last message, so that nothing reaches the object through this window
    // any more.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // An error in a handler is shown and the window goes on; WM_CREATE answers 0 then, so
  // the window is still made and shown.
  return Guarded(window, 0, [&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Measured before the controls are made: the design rectangles belong to this client size,
      // and each later placement works from the difference to it.
      designClient_ = ClientSize(handle_);
      CreateControls();
      FormCreate(handle_);
      return 0;
    case WM_SIZE:
      // BtnEnd is the last control made, so once it is set the others exist too. A minimized
      // window is skipped, as its client size says nothing about the layout.
      if (wParam != SIZE_MINIMIZED && BtnEnd != nullptr) {
        PlaceControls();
        FormResize(handle_);
      }
      return 0;
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    case WM_NEXTDLGCTL: MoveFocus(wParam, lParam); return 0;
    case WM_ACTIVATE:
      // Keep the focus on the control that had it, and on BtnSave the first time.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a child of this window is remembered, so the focus never goes back to a window that
        // belongs elsewhere.
        if (focus != nullptr && IsChild(handle_, focus)) lastFocus_ = focus;
      } else if (HIWORD(wParam) == 0) {
        SetFocus(lastFocus_ != nullptr ? lastFocus_ : BtnSave);
      }
      return 0;
    case WM_SETFOCUS: SetFocus(lastFocus_ != nullptr ? lastFocus_ : BtnSave); return 0;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // The measure request carries no window handle, only the control's id; the draw request
      // below does have the handle.
      if (measure->CtlType == ODT_LISTVIEW && measure->CtlID == kIdGrid) {
        SlotListView::MeasureRow(*measure);
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlType == ODT_LISTVIEW && draw->hwndItem == StrGridHaichi.Handle()) {
        StrGridHaichi.DrawRow(*draw);
        return TRUE;
      }
      break;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      LRESULT result = 0;
      if (header->hwndFrom == StrGridHaichi.Handle() && StrGridHaichi.HandleNotify(*header, result)) {
        return result;
      }
      break;
    }
    // Ends the message loop, and with it the program's run.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

// formFont_ must exist before the first button is made. The button only uses the font and doesn't
// own it, so the font has to outlive the button.
HWND TForm1::MakeButton(const wchar_t* caption, int id, const layout::Rect& place) {
  HWND button = CreateWindowExW(0, WC_BUTTONW, caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, place.left,
                                place.top, place.width, place.height, handle_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (button == nullptr) throw std::runtime_error("a button could not be created");
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.get()), FALSE);
  return button;
}

void TForm1::CreateControls() {
  formFont_ =
      MakeFont(L"\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af", 12, SHIFTJIS_CHARSET, DEFAULT_PITCH | FF_DONTCARE);
  gridFont_ = MakeFont(L"\uff2d\uff33 \u30b4\u30b7\u30c3\u30af", 12, SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN);
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.get()), FALSE);

  // Made in the tab order: the window order of the children is the Tab key's order.
  BtnSave = MakeButton(L"\u30bb\u30fc\u30d6", kIdSave, kSavePlace.rect);
  StrGridHaichi.Create(handle_, kIdGrid, ToRect(kGridPlace.rect), gridFont_.get());
  BtnLoad = MakeButton(L"\u30ed\u30fc\u30c9", kIdLoad, kLoadPlace.rect);
  BtnEnd = MakeButton(L"\u7d42\u4e86", kIdEnd, kEndPlace.rect);
}

void TForm1::PlaceControls() {
  const layout::Size client = ClientSize(handle_);
  const std::array<std::pair<HWND, ControlPlace>, 4> controls = {{
      {BtnSave, kSavePlace},
      {StrGridHaichi.Handle(), kGridPlace},
      {BtnLoad, kLoadPlace},
      {BtnEnd, kEndPlace},
  }};
  // Starts from the design rectangles and not from the present ones, so repeated resizing adds up
  // no errors: a grid squeezed to width 0 gets its full width back when the window grows again.
  for (const auto& [control, place] : controls) {
    const layout::Rect rect = layout::AnchoredRect(place.rect, place.anchors, designClient_, client);
    // Leaving the window order alone also preserves the tab order, which follows it.
    SetWindowPos(control, nullptr, rect.left, rect.top, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TForm1::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const HWND sender = reinterpret_cast<HWND>(lParam);
  // BN_CLICKED is 0, and the dialog keys' IDOK carries 0 there too. It therefore enters this
  // switch, leaves by the default case and reaches the test below.
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (id) {
      case kIdSave: BtnSaveClick(sender); return;
      case kIdLoad: BtnLoadClick(sender); return;
      case kIdEnd: BtnEndClick(sender); return;
      default: break;
    }
  }
  // Enter reaches the window as IDOK: no button is the default, so it only presses the
  // button that has the focus. Esc (IDCANCEL) does nothing.
  if (id == IDOK) {
    HWND focus = GetFocus();
    if (focus == BtnSave || focus == BtnLoad || focus == BtnEnd) ClickButton(focus);
  }
}

void TForm1::MoveFocus(WPARAM wParam, LPARAM lParam) {
  // The dialog keys ask the window for the next control in the tab order.
  HWND target = nullptr;
  // A nonzero low word means that wParam is the control to go to. Otherwise wParam gives the
  // direction: nonzero for the previous control, zero for the next.
  if (LOWORD(lParam) != 0) {
    target = reinterpret_cast<HWND>(wParam);
  } else {
    target = GetNextDlgTabItem(handle_, GetFocus(), wParam != 0);
  }
  if (target != nullptr) SetFocus(target);
}

void TForm1::FormCreate(HWND) {
  StrGridHaichi.SetCellText(kSizeColumn, 0, "\u753b\u9762\u30b5\u30a4\u30ba");
  StrGridHaichi.SetCellText(kDateColumn, 0, "\u8a18\u9332\u65e5\u6642");
  for (int n = grid::kFirstSlotRow; n <= grid::kLastSlotRow; ++n) {
    StrGridHaichi.SetCellText(kNumberColumn, n, std::to_string(n));
  }
  const std::wstring exePath = ModuleFilePath(nullptr);
  // WindowProc shows this error and the window stays open with its headings and numbers in place,
  // but without a slot list.
  if (exePath.empty()) throw std::runtime_error("the program's own path is not known");
  // Must be set before the list is read, and before a button's command can use the folder.
  commands_.DataFolderPath = DataFolderFor(ToUtf16Units(exePath));
  RefreshSlotList(DataFolder{commands_.files, commands_.DataFolderPath}, StrGridHaichi);
}

void TForm1::FormResize(HWND) {
  RECT grid{};
  // Reads the grid's new outer width, so PlaceControls has to run first.
  GetWindowRect(StrGridHaichi.Handle(), &grid);
  StrGridHaichi.SetDateColumnWidth(grid::DateColumnWidth(grid.right - grid.left));
}

// Takes the same way out as the window's close button: the default handling destroys the window,
// and WM_DESTROY follows.
void TForm1::BtnEndClick(HWND) { SendMessageW(handle_, WM_CLOSE, 0, 0); }

// Grid rows count from 1 and the commands' slots from 0, so row 1 is passed on as 0; loading does
// the same.
void TForm1::BtnSaveClick(HWND) { SaveLayout(commands_, StrGridHaichi.SelectedRow() - 1); }

void TForm1::BtnLoadClick(HWND) { RestoreLayout(commands_, StrGridHaichi.SelectedRow() - 1); }

}  // namespace pelmora
