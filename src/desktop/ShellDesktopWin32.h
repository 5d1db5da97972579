#pragma once

// The program's desktop: the shell's icons, reached in the shell's process through the
// desktop's folder view where the system has one, or through its list view. The program
// makes one at start-up and hands it to its window. Win32 only.

#include <memory>

#include "desktop/DesktopAccess.h"
#include "desktop/SystemPlatform.h"
#include "platform/Services.h"

namespace pelmora {

class ShellDesktop final : public DesktopAccess {
 public:
  // codePage: the system code page, in which names given in UTF-16 become labels.
  explicit ShellDesktop(const CodePage& codePage) : codePage_(codePage) {}

  // Finds the desktop's list view, then chooses the way: on the NT family from Windows
  // Vista on, the folder view of that very desktop when it can be reached; otherwise the
  // list view itself.
  std::unique_ptr<DesktopIcons> LocateIcons() override;
  bool PlatformKnown() const override;

 private:
  const CodePage& codePage_;
  // What the last locate's platform query reported; nothing before the first locate.
  SystemPlatform platform_;
};

}  // namespace pelmora
