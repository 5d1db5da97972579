#include "desktop/ShellDesktopWin32.h"

#include "desktop/LocatorWin32.h"

namespace pelmora {

FoundDesktop LocateShellDesktop(const CodePage& codePage, WayChoice choice) {
  FoundDesktop desktop;
  LocatedDesktop& located = desktop.located;
  located.platform = CheckPlatform();
  desktop.listView = LocateDesktopListView(located.platform.PlatformId);
  if (desktop.listView == nullptr) {
    return desktop;
  }
  desktop.listViewWay = ListViewWayTo(desktop.listView, located.platform.PlatformId, codePage);
  located.way = desktop.listViewWay;
  if (choice == WayChoice::ListViewOnly) {
    return desktop;
  }
  desktop.folderViewWay = FolderViewWayFor(desktop.listView, located.platform, codePage);
  if (desktop.folderViewWay) {
    desktop.folderViewReached = desktop.folderViewWay->Reach();
    if (desktop.folderViewReached == Reply::Done) {
      located.way = desktop.folderViewWay;
      located.fallback = [listViewWay = desktop.listViewWay] { return listViewWay; };
    } else if (desktop.folderViewReached == Reply::NoAnswer) {
      // A shell that does not answer is not asked again on another way: the command says so.
      located.way = desktop.folderViewWay;
    }
  }
  return desktop;
}

}  // namespace pelmora
