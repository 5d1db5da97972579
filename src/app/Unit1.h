#pragma once

// The main window: the slot list grid and the save, load and exit buttons.

#include "app/SlotListViewWin32.h"

#include <windows.h>

#include "app/WindowLayout.h"
#include "app/SupportWin32.h"
#include "commands/Commands.h"
#include "desktop/DesktopAccess.h"
#include "platform/Services.h"

namespace pelmora {

class TForm1 {
 public:
  TForm1(HINSTANCE instance, FileServices& files, UserServices& user, DesktopAccess& desktop, const CodePage& codePage);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1();

  // Makes the window and its controls, centred on the screen and not yet shown; FormCreate
  // has run when it returns.
  void Create();
  void Show(int showCommand);
  HWND Handle() const { return handle_; }

  // The controls, in their tab order.
  HWND BtnSave = nullptr;
  SlotListView StrGridHaichi;
  HWND BtnLoad = nullptr;
  HWND BtnEnd = nullptr;

  void BtnEndClick(HWND Sender);
  void FormCreate(HWND Sender);
  void FormResize(HWND Sender);
  void BtnSaveClick(HWND Sender);
  void BtnLoadClick(HWND Sender);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void PlaceControls();
  void OnCommand(WPARAM wParam, LPARAM lParam);
  HWND MakeButton(const wchar_t* caption, int id, const layout::Rect& place);
  void MoveFocus(WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  // What the save and load buttons' commands work with; FormCreate sets its data folder.
  CommandContext commands_;
  HWND handle_ = nullptr;
  FontHandle formFont_;
  FontHandle gridFont_;
  // The client size at creation: the controls keep their distances to its edges.
  layout::Size designClient_{};
  // The control that had the focus when the window was last deactivated.
  HWND lastFocus_ = nullptr;
};

}  // namespace pelmora
