#pragma once

// The program's desktop: the shell's icons, reached in the shell's process through the
// desktop's folder view where the system has one, or through its list view. The program
// makes one at start-up and hands it to its window. Win32 only.

#include <windows.h>

#include <memory>

#include "desktop/DesktopAccess.h"
#include "desktop/FolderViewWayWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "platform/Services.h"

namespace pelmora {

// Which ways a locate makes to the desktop that it found.
enum class WayChoice {
  // The program's: on the NT family from Windows Vista on, the folder view of that very
  // desktop when it can be reached, with the list view to fall back to; otherwise the list
  // view itself.
  Program,
  // The list view's alone, also where a folder view could be had: the way that the tests
  // and the benchmark hold the folder view's answers against.
  ListViewOnly,
};

// The shell's desktop as one locate found it: what a command takes, and beside it the list
// view's window and both ways, as the testers' check looks at them.
struct FoundDesktop {
  // What a command takes: the platform, and the way that the choice made with its
  // fallback (none without a list view).
  LocatedDesktop located;
  // Not owned: the shell's. Null when no desktop list view was found.
  HWND listView = nullptr;
  // Null without a list view.
  std::shared_ptr<ListViewWay> listViewWay;
  // With the program's choice, where the platform serves the desktop's folder view,
  // reached or not (its Road says how far); null otherwise.
  std::shared_ptr<FolderViewWay> folderViewWay;
  // How reaching the folder view went: Done only when it is the way.
  Reply folderViewReached = Reply::Unsupported;
};

// The one locate: asks for the platform, finds the desktop's list view on it, then makes
// the ways that choice names. Names given in UTF-16 become labels in codePage, the system
// code page.
FoundDesktop LocateShellDesktop(const CodePage& codePage, WayChoice choice);

class ShellDesktop final : public DesktopAccess {
 public:
  explicit ShellDesktop(const CodePage& codePage) : codePage_(codePage) {}

  LocatedDesktop Locate() override { return LocateShellDesktop(codePage_, WayChoice::Program).located; }

 private:
  const CodePage& codePage_;
};

}  // namespace pelmora
