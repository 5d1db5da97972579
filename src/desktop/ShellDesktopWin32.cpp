/*
 * Turns one locate into the way that a command uses. The list view's way is the default, and the
 * reply from reaching the folder view decides whether that replaces it.
 */
#include "desktop/ShellDesktopWin32.h"

#include "desktop/LocatorWin32.h"

namespace pelmora {

FoundDesktop LocateShellDesktop(const CodePage& codePage) {
  const FoundListView found = LocateDesktop();
  FoundDesktop desktop;
  desktop.platform = found.platform;
  desktop.platformKnown = KnownPlatform(found.platform.PlatformId);
  desktop.listView = found.window;
  // The platform fields are already filled, so a caller can tell an unknown platform from a
  // missing list view.
  if (found.window == nullptr) {
    return desktop;
  }
  desktop.listViewWay = ListViewWayTo(found.window, found.platform.PlatformId, codePage);
  desktop.way = desktop.listViewWay;
  desktop.folderViewWay = FolderViewWayFor(found.window, found.platform, codePage);
  if (desktop.folderViewWay) {
    desktop.folderViewReached = desktop.folderViewWay->Reach();
    if (desktop.folderViewReached == Reply::Done) {
      desktop.way = desktop.folderViewWay;
      // The lambda holds its own shared reference, so the list view's way outlives this result if
      // the fallback does.
      desktop.fallback = [listViewWay = desktop.listViewWay] { return listViewWay; };
    } else if (desktop.folderViewReached == Reply::NoAnswer) {
      // A shell that does not answer is not asked again on another way: the command says so.
      desktop.way = desktop.folderViewWay;
    }
  }
  return desktop;
}

}  // namespace pelmora
