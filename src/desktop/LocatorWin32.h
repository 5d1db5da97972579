#pragma once

// Finding the shell's desktop list view by its windows. Win32 only.

#include <windows.h>

#include <cstdint>

namespace pelmora {

// Asks the system for its platform family and stores it in PlatformId; keeps its
// version for SystemMajorVersion and SystemMinorVersion.
void CheckPlatform();

// The major version that the last platform query reported (6 for Windows Vista to 8.1,
// 10 for Windows 10 and 11); 0 before the first one.
std::uint32_t SystemMajorVersion();
// The minor version of the same query (0 for Windows Vista, 1 for Windows 7).
std::uint32_t SystemMinorVersion();

// The desktop list view, or null. Queries the platform first, every time, then walks the
// family's three window searches; on an unknown platform it searches nothing. On
// the NT family, a "Progman" window without a view sends the search through the top-level
// "WorkerW" windows, where Windows 10 and 11 keep the view while a slideshow or a live
// wallpaper is the background.
HWND LocateDesktopListView();

}  // namespace pelmora
