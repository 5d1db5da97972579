#include "desktop/ShellDesktopWin32.h"

#include "desktop/FolderViewWayWin32.h"
#include "desktop/LocatorWin32.h"

namespace pelmora {

namespace {

// Windows Vista is NT 6.0: the first system whose shell serves its desktop's folder view
// to other programs with everything a load needs.
constexpr std::uint32_t kFirstFolderViewMajorVersion = 6;
// Windows 7 is NT 6.1: the first whose folder view hands out its items in view order.
constexpr std::uint32_t kFirstViewOrderMinorVersion = 1;

}  // namespace

bool ShellDesktop::PlatformKnown() const { return KnownPlatform(platform_.PlatformId); }

std::unique_ptr<DesktopIcons> ShellDesktop::LocateIcons() {
  platform_ = CheckPlatform();
  HWND window = LocateDesktopListView(platform_.PlatformId);
  if (window == nullptr) {
    return nullptr;
  }
  if (platform_.PlatformId == kNtFamily && platform_.majorVersion >= kFirstFolderViewMajorVersion) {
    const bool viewOrderKnown = platform_.majorVersion > kFirstFolderViewMajorVersion ||
                                platform_.minorVersion >= kFirstViewOrderMinorVersion;
    auto folderView = std::make_unique<FolderViewWay>(window, viewOrderKnown);
    // A shell that does not answer is not asked again on another way: the command says so.
    if (folderView->Reach() != Reply::Unsupported) {
      return folderView;
    }
  }
  return ListViewWayTo(window, platform_.PlatformId);
}

}  // namespace pelmora
