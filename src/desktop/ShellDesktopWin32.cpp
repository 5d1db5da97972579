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

std::unique_ptr<FolderViewWay> FolderViewWayFor(HWND listView, const SystemPlatform& platform,
                                                const CodePage& codePage) {
  if (listView == nullptr || platform.PlatformId != kNtFamily || platform.majorVersion < kFirstFolderViewMajorVersion) {
    return nullptr;
  }
  const bool viewOrderKnown =
      platform.majorVersion > kFirstFolderViewMajorVersion || platform.minorVersion >= kFirstViewOrderMinorVersion;
  return std::make_unique<FolderViewWay>(listView, viewOrderKnown, codePage);
}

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
