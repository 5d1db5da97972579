#include "desktop/LocatorWin32.h"

namespace pelmora {

namespace {

// The size of the 8-bit version record, which the query checks.
constexpr DWORD kVersionRecordSize = 148;
static_assert(sizeof(OSVERSIONINFOA) == kVersionRecordSize);

// The first top-level "WorkerW" window, in window order, that holds the desktop's view
// window; null when none does. Windows 10 and 11 keep several of them (one draws the
// wallpaper and holds nothing), so every one is looked at, not only the first.
HWND ViewInWorkerWindows() {
  for (HWND worker = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr); worker != nullptr;
       worker = FindWindowExA(nullptr, worker, "WorkerW", nullptr)) {
    if (HWND view = FindWindowExA(worker, nullptr, "SHELLDLL_DefView", nullptr); view != nullptr) {
      return view;
    }
  }
  return nullptr;
}

}  // namespace

SystemPlatform CheckPlatform() {
  // Zero-filled, so that a query that fails leaves platform 0, an unknown one.
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = kVersionRecordSize;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  GetVersionExA(&info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  return SystemPlatform{static_cast<std::int32_t>(info.dwPlatformId), info.dwMajorVersion, info.dwMinorVersion};
}

HWND LocateDesktopListView(std::int32_t platformId) {
  HWND window = nullptr;
  if (platformId == kWindows95Family) {
    window = FindWindowA("Progman", "Program Manager");
  } else if (platformId == kNtFamily) {
    window = FindWindowExA(nullptr, nullptr, "Progman", nullptr);
  } else {
    // Neither family: nothing is searched, and the caller tells the user.
    return nullptr;
  }
  // No test between the searches: one that found nothing leaves a null parent, and the
  // next one then looks among the top-level windows.
  HWND view = FindWindowExA(window, nullptr, "SHELLDLL_DefView", nullptr);
  if (view == nullptr && platformId == kNtFamily) {
    view = ViewInWorkerWindows();
  }
  return FindWindowExA(view, nullptr, "SysListView32", nullptr);
}

}  // namespace pelmora
