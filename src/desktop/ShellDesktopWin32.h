#pragma once

// The program's desktop: the shell's icons, reached in the shell's process through the
// desktop's folder view where the system has one, or through its list view. The program
// sets one at start-up with SetDesktop. Win32 only.

#include <windows.h>

#include <memory>

#include "desktop/DesktopAccess.h"
#include "desktop/ListViewWayWin32.h"

namespace pelmora {

class ShellDesktop final : public DesktopAccess {
 public:
  // Finds the desktop's list view, then chooses the way: on the NT family from Windows
  // Vista on, the folder view of that very desktop when it can be reached; otherwise the
  // list view itself.
  std::unique_ptr<DesktopIcons> LocateIcons() override;
  bool PlatformKnown() const override;
};

}  // namespace pelmora
