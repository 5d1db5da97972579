#pragma once

// The primary display's size in physical pixels, whatever the scaling. The program is not
// DPI-aware, so that its window keeps its pixel sizes; a scaled display then tells it a
// size scaled down to 96 dots per inch (1536 × 864 for 1920 × 1080 at 125 %). Where the
// system can change one thread's DPI awareness (SetThreadDpiAwarenessContext, Windows 10
// version 1607 on), the thread is per-monitor aware for the moment of the question and
// then as it was; older systems are asked as they stand. A run of questions can hold the
// thread per-monitor aware across all of them (PhysicalScreen::Hold). Win32 only.

#include <windows.h>

#include <memory>

#include "platform/Services.h"

namespace pelmora {

using SetThreadDpiAwarenessContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
using GetSystemMetricsFunction = int(WINAPI*)(int);
using MonitorFromPointFunction = HMONITOR(WINAPI*)(POINT, DWORD);
using GetMonitorInfoFunction = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

// The functions the size is asked with: the system's own, or a test's.
struct ScreenMetricsFunctions {
  // Null where the system lacks it.
  SetThreadDpiAwarenessContextFunction setThreadDpiAwarenessContext = nullptr;
  GetSystemMetricsFunction getSystemMetrics = nullptr;
  // What a hold asks with; a hold without them asks GetSystemMetrics.
  MonitorFromPointFunction monitorFromPoint = nullptr;
  GetMonitorInfoFunction getMonitorInfo = nullptr;
};

// The thread in a DPI awareness context while the object lives, then as it was; nothing
// changes where set is null or the system does not know the context. Per-monitor aware
// version 2 is taken as version 1 where the system knows only that.
class ThreadDpiAwareness {
 public:
  ThreadDpiAwareness(SetThreadDpiAwarenessContextFunction set, DPI_AWARENESS_CONTEXT context);
  ~ThreadDpiAwareness();
  ThreadDpiAwareness(const ThreadDpiAwareness&) = delete;
  ThreadDpiAwareness& operator=(const ThreadDpiAwareness&) = delete;

 private:
  SetThreadDpiAwarenessContextFunction set_;
  // Null: the thread was left as it was.
  DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

// GetSystemMetrics, MonitorFromPoint and GetMonitorInfoW, and SetThreadDpiAwarenessContext
// looked up in user32 at run time.
ScreenMetricsFunctions SystemScreenMetricsFunctions();

// The width and height (SM_CXSCREEN, SM_CYSCREEN), asked per-monitor aware where the
// functions allow it. The thread's DPI awareness is the same afterwards.
ScreenSize PhysicalScreenSize(const ScreenMetricsFunctions& functions);

// The screen size as the user services give it. Each question alone switches the thread
// per-monitor aware and back; while a hold lives the thread stays switched, and each
// question only asks: the primary display's rectangle, found when the hold began, in one
// call (the rectangle of the primary display starts at 0, 0 and is as large as
// SM_CXSCREEN and SM_CYSCREEN say). When that display is no longer the primary one, the
// question goes to GetSystemMetrics and the primary display is found again. Holds may
// nest: the outermost one switches, and puts the thread back as it was when it goes.
class PhysicalScreen {
 public:
  explicit PhysicalScreen(const ScreenMetricsFunctions& functions) : functions_(functions) {}
  PhysicalScreen(const PhysicalScreen&) = delete;
  PhysicalScreen& operator=(const PhysicalScreen&) = delete;

  ScreenSize Size();
  // The screen must outlive the scope.
  ScreenQueryScope Hold();

 private:
  class Held;

  // A question while a hold lives.
  ScreenSize SizeWhileHeld();
  // The primary display, or null where the functions cannot tell it.
  HMONITOR FindPrimary() const;

  const ScreenMetricsFunctions functions_;
  // How many holds live.
  int holds_ = 0;
  // While a hold lives: the display that was primary when last looked at; null: ask
  // GetSystemMetrics.
  HMONITOR primary_ = nullptr;
};

// The Windows user services with the screen asked through the given functions: the
// platform's own services are these with the system's functions; a test gives a fake
// system's.
std::unique_ptr<UserServices> MakeWin32UserServices(const ScreenMetricsFunctions& functions);

}  // namespace pelmora
