#include "desktop/ShellDesktopWin32.h"

#include "desktop/FolderViewWayWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/LocatorWin32.h"

namespace pelmora {

bool ShellDesktop::PlatformKnown() const { return KnownPlatform(platform_.PlatformId); }

std::unique_ptr<DesktopIcons> ShellDesktop::LocateIcons() {
  const FoundListView found = LocateDesktop();
  platform_ = found.platform;
  if (found.window == nullptr) {
    return nullptr;
  }
  if (std::unique_ptr<FolderViewWay> folderView = FolderViewWayFor(found.window, platform_, codePage_)) {
    // A shell that does not answer is not asked again on another way: the command says so.
    if (folderView->Reach() != Reply::Unsupported) {
      return folderView;
    }
  }
  return ListViewWayTo(found.window, platform_.PlatformId, codePage_);
}

}  // namespace pelmora
