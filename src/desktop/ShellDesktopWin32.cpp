#include "desktop/ShellDesktopWin32.h"

#include "desktop/FolderViewWayWin32.h"
#include "desktop/LocatorWin32.h"
#include "desktop/PlatformId.h"

namespace pelmora {

namespace {

// Windows Vista is NT 6.0: the first system whose shell serves its desktop's folder view
// to other programs with everything a load needs.
constexpr std::uint32_t kFirstFolderViewMajorVersion = 6;
// Windows 7 is NT 6.1: the first whose folder view hands out its items in view order.
constexpr std::uint32_t kFirstViewOrderMinorVersion = 1;

}  // namespace

bool ShellDesktop::PlatformKnown() const { return PlatformId == kWindows95Family || PlatformId == kNtFamily; }

std::unique_ptr<DesktopIcons> ShellDesktop::LocateIcons() {
  HWND window = LocateDesktopListView();
  if (window == nullptr) {
    return nullptr;
  }
  if (PlatformId == kNtFamily && SystemMajorVersion() >= kFirstFolderViewMajorVersion) {
    const bool viewOrderKnown = SystemMajorVersion() > kFirstFolderViewMajorVersion ||
                                SystemMinorVersion() >= kFirstViewOrderMinorVersion;
    auto folderView = std::make_unique<FolderViewWay>(window, viewOrderKnown);
    // A shell that does not answer is not asked again on another way: the command says so.
    if (folderView->Reach() != Reply::Unsupported) {
      return folderView;
    }
  }
  return ListViewWayTo(window);
}

}  // namespace pelmora
