#pragma once

// The locate's own steps: the platform query and the search for the shell's desktop list
// view by its windows. Only the locate (LocateShellDesktop) and the locator's tests take
// them; everything else locates through LocateShellDesktop. Win32 only.

#include <windows.h>

#include <cstdint>

#include "desktop/SystemPlatform.h"

namespace pelmora {

SystemPlatform CheckPlatform();

// The desktop list view on the platform with that id, or null: the family's three window
// searches; on an unknown platform it searches nothing. On the NT family, a "Progman"
// window without a view sends the search through the top-level "WorkerW" windows, where
// Windows 10 and 11 keep the view while a slideshow or a live wallpaper is the
// background. A locate queries the platform first, every time, and passes its id here.
HWND LocateDesktopListView(std::int32_t platformId);

}  // namespace pelmora
