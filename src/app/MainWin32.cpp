// Start-up: prepares the common controls, makes the main window and runs the event loop
// until that window closes. The exit code is always 0.

#include "app/Unit1.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>

#include "app/SupportWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "platform/DllSearchWin32.h"
#include "platform/Services.h"

namespace pelmora {

namespace {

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

int RunApplication(HINSTANCE instance, int showCommand) {
  try {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    // The system code page, asked for here once and handed down to whatever reads labels.
    const CodePage& codePage = PlatformCodePage();
    ShellDesktop desktop(codePage);
    TForm1 Form1(instance, PlatformFileServices(), PlatformUserServices(), desktop, codePage);
    Form1.Create();
    Form1.Show(showCommand);
    RunMessageLoop(Form1.Handle());
  } catch (const std::exception& error) {
    ShowException(nullptr, error);
  } catch (...) {
    ShowUnknownException(nullptr);
  }
  return 0;
}

}  // namespace pelmora

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // Before anything can load a DLL: none from the program's own folder.
  pelmora::RestrictDllSearch();
  return pelmora::RunApplication(instance, showCommand);
}
