#pragma once

// The primary display's size in physical pixels, whatever the scaling. The program is not
// DPI-aware, so that its window keeps its pixel sizes; a scaled display then tells it a
// size scaled down to 96 dots per inch (1536 × 864 for 1920 × 1080 at 125 %). Where the
// system can change one thread's DPI awareness (SetThreadDpiAwarenessContext, Windows 10
// version 1607 on), the thread is per-monitor aware for the moment of the question and
// then as it was; older systems are asked as they stand. Win32 only.

#include <windows.h>

#include "platform/Services.h"

namespace pelmora {

using SetThreadDpiAwarenessContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
using GetSystemMetricsFunction = int(WINAPI*)(int);

// The functions the size is asked with: the system's own, or a test's.
struct ScreenMetricsFunctions {
  // Null where the system lacks it.
  SetThreadDpiAwarenessContextFunction setThreadDpiAwarenessContext = nullptr;
  GetSystemMetricsFunction getSystemMetrics = nullptr;
};

// GetSystemMetrics, and SetThreadDpiAwarenessContext looked up in user32 at run time.
ScreenMetricsFunctions SystemScreenMetricsFunctions();

// The width and height (SM_CXSCREEN, SM_CYSCREEN), asked per-monitor aware where the
// functions allow it. The thread's DPI awareness is the same afterwards.
ScreenSize PhysicalScreenSize(const ScreenMetricsFunctions& functions);

}  // namespace pelmora
