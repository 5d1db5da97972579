// Waits until the desktop is up as the shell serves it, for scripts/windows-side.sh before
// its first step on Windows: the "Progman" window, the desktop's list view (under it or in
// a WorkerW, as the program finds it), and the desktop's folder view reached through the
// shell's window list (ShellWindows), whose window holds that list view. Looks again every
// half second, for at most SECONDS.
//
// Usage: desktop_ready SECONDS
//
// Exit code 0 with a line that says what it found and which program holds the desktop; 1
// with a line "no desktop after N s: ..." that says what was still missing (and names a
// first-logon screen that stands in the desktop's place); either way
// then a line "in front: ..." with the window in front and its program. 2 for a wrong
// command line.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "desktop/FolderViewWayWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "platform/ComWin32.h"
#include "platform/Services.h"
#include "platform/SystemFunctionsWin32.h"
#include "platform/Utf16Win32.h"

namespace pelmora {

namespace {

std::string Hex(const void* value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(value)));
  return text;
}

// The program that owns a window: its file as the system names it, and its process id.
std::string OwnerOf(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const std::string name = "process " + std::to_string(processId);
  const std::wstring path = ProgramFileOf(processId);
  return path.empty() ? name : ToUtf8(path) + " (" + name + ")";
}

// The window in front (the one that takes the keyboard), its class, its title and its
// program: on a runner a first-run dialog or a terminal there explains many a red leg.
std::string InFront() {
  const HWND window = GetForegroundWindow();
  if (window == nullptr) {
    return "no window";
  }
  wchar_t className[256] = L"";
  GetClassNameW(window, className, static_cast<int>(std::size(className)));
  wchar_t title[256] = L"";
  GetWindowTextW(window, title, static_cast<int>(std::size(title)));
  return Hex(window) + " \"" + ToUtf8(title) + "\" (class \"" + ToUtf8(className) + "\"), held by " + OwnerOf(window);
}

// A first-logon screen that stands where the desktop should (Windows 11's "Choose privacy
// settings for your device", in a window of class "Shell_OOBEProxy"), as "; ..." for the
// line that says the desktop is not up; empty when there is none.
std::string FirstLogonScreen() {
  const HWND screen = FindWindowW(L"Shell_OOBEProxy", nullptr);
  if (screen == nullptr) {
    return {};
  }
  return "; a first-logon screen is up instead (\"Shell_OOBEProxy\" " + Hex(screen) + ", held by " + OwnerOf(screen) +
         "): this session never got to the desktop";
}

// One look at the desktop: empty when it is up, else what is missing; found says what is
// there.
std::string Missing(std::string& found) {
  const HWND progman = FindWindowW(L"Progman", nullptr);
  if (progman == nullptr) {
    return "no \"Progman\" window";
  }
  const FoundDesktop desktop = LocateShellDesktop(PlatformCodePage(), WayChoice::Program);
  if (desktop.listView == nullptr) {
    return "\"Progman\" " + Hex(progman) + " without the desktop's list view";
  }
  const std::shared_ptr<FolderViewWay>& folderView = desktop.folderViewWay;
  if (!folderView) {
    return "a list view " + Hex(desktop.listView) + ", and a system that serves no folder view of the desktop";
  }
  if (const Reply reached = desktop.folderViewReached; reached != Reply::Done) {
    std::string steps;
    for (const RoadStep& step : folderView->Road().steps) {
      steps += (steps.empty() ? "" : ", ") + std::string(step.call) + " " + HresultText(step.result);
    }
    return "a list view " + Hex(desktop.listView) + ", but no folder view of the desktop through ShellWindows (" +
           (reached == Reply::NoAnswer ? std::string("the shell did not answer")
            : steps.empty()            ? "no step"
                                       : steps) +
           ")";
  }
  found = "\"Progman\" " + Hex(progman) + ", the desktop's list view " + Hex(desktop.listView) +
          ", its folder view through ShellWindows; held by " + OwnerOf(desktop.listView);
  return {};
}

}  // namespace

}  // namespace pelmora

int main(int argc, char** argv) {
  const int seconds = argc == 2 ? std::atoi(argv[1]) : 0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: desktop_ready SECONDS\n");
    return 2;
  }
  const ULONGLONG began = GetTickCount64();
  const ULONGLONG deadline = began + static_cast<ULONGLONG>(seconds) * 1000;
  std::string missing;
  for (;;) {
    std::string found;
    missing = pelmora::Missing(found);
    if (missing.empty()) {
      std::printf("desktop up after %llu s: %s\n", (GetTickCount64() - began) / 1000, found.c_str());
      std::printf("in front: %s\n", pelmora::InFront().c_str());
      return 0;
    }
    if (GetTickCount64() >= deadline) {
      break;
    }
    Sleep(500);
  }
  std::printf("no desktop after %d s: %s%s\n", seconds, missing.c_str(), pelmora::FirstLogonScreen().c_str());
  std::printf("in front: %s\n", pelmora::InFront().c_str());
  return 1;
}
