// Start-up: prepares the common controls, makes the main window and runs the event loop
// until that window closes. The exit code is always 0.

#include "app/Unit1.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>

#include "app/SupportWin32.h"
#include "desktop/DesktopAccess.h"
#include "desktop/ShellDesktopWin32.h"
#include "desktop/LabelConversionWin32.h"
#include "slots/SlotListing.h"

namespace pelmora {

namespace {

// Hands the main window's grid, the desktop and the system code page to the core for as
// long as they live.
class Registrations {
 public:
  Registrations(SlotGrid& grid, DesktopAccess& desktop, const LabelCodePage& codePage) {
    SetSlotGrid(&grid);
    SetDesktop(&desktop);
    SetSystemLabelCodePage(&codePage);
  }
  ~Registrations() {
    SetSystemLabelCodePage(nullptr);
    SetDesktop(nullptr);
    SetSlotGrid(nullptr);
  }
  Registrations(const Registrations&) = delete;
  Registrations& operator=(const Registrations&) = delete;
};

void RunMessageLoop(HWND mainWindow) {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The dialog keys: Tab and the cursor keys move the focus between the controls.
    if (IsWindow(mainWindow) && IsDialogMessageW(mainWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

// Starts the application and runs it until the main window closes; always 0.
int RunApplication(HINSTANCE instance, int showCommand) {
  try {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    ShellDesktop desktop;
    const Win32LabelCodePage codePage;
    TForm1 form(instance);
    Form1 = &form;
    const Registrations registrations(form.StrGridHaichi, desktop, codePage);
    form.Create();
    form.Show(showCommand);
    RunMessageLoop(form.Handle());
    Form1 = nullptr;
  } catch (const std::exception& error) {
    Form1 = nullptr;
    ShowException(nullptr, error);
  } catch (...) {
    Form1 = nullptr;
    ShowUnknownException(nullptr);
  }
  return 0;
}

}  // namespace pelmora

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  return pelmora::RunApplication(instance, showCommand);
}
