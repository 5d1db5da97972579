#include "platform/ScreenMetricsWin32.h"

#include <optional>

#include "platform/SystemFunctionsWin32.h"

namespace pelmora {

ThreadDpiAwareness::ThreadDpiAwareness(SetThreadDpiAwarenessContextFunction set, DPI_AWARENESS_CONTEXT context)
    : set_(set) {
  if (set_ == nullptr) {
    return;
  }
  // A context the system does not know is refused with null and changes nothing. The
  // second version of per-monitor awareness came with Windows 10 version 1703; the first
  // is there since 1607.
  previous_ = set_(context);
  if (previous_ == nullptr && context == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) {
    previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  }
}

ThreadDpiAwareness::~ThreadDpiAwareness() {
  if (previous_ != nullptr) {
    set_(previous_);
  }
}

ScreenMetricsFunctions SystemScreenMetricsFunctions() {
  ScreenMetricsFunctions functions;
  functions.getSystemMetrics = &::GetSystemMetrics;
  functions.monitorFromPoint = &::MonitorFromPoint;
  functions.getMonitorInfo = &::GetMonitorInfoW;
  // user32 is loaded: the program links it.
  functions.setThreadDpiAwarenessContext =
      LoadedModuleFunction<SetThreadDpiAwarenessContextFunction>(L"user32.dll", "SetThreadDpiAwarenessContext");
  return functions;
}

namespace {

// The size as the thread stands.
ScreenSize AskAsTheThreadStands(const ScreenMetricsFunctions& functions) {
  return {functions.getSystemMetrics(SM_CXSCREEN), functions.getSystemMetrics(SM_CYSCREEN)};
}

}  // namespace

ScreenSize PhysicalScreenSize(const ScreenMetricsFunctions& functions) {
  const ThreadDpiAwareness awareness(functions.setThreadDpiAwarenessContext,
                                     DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  return AskAsTheThreadStands(functions);
}

// The outermost hold keeps the thread per-monitor aware; inner ones only count.
class PhysicalScreen::Held final : public ScreenQuerySetup {
 public:
  explicit Held(PhysicalScreen& screen) : screen_(screen) {
    if (screen_.holds_++ == 0) {
      awareness_.emplace(screen_.functions_.setThreadDpiAwarenessContext, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
      // Found as the thread now stands, so that its rectangle is asked the same way.
      screen_.primary_ = screen_.FindPrimary();
    }
  }
  ~Held() override {
    if (awareness_) {
      screen_.primary_ = nullptr;
      awareness_.reset();
    }
    --screen_.holds_;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  PhysicalScreen& screen_;
  std::optional<ThreadDpiAwareness> awareness_;
};

ScreenSize PhysicalScreen::Size() { return holds_ > 0 ? SizeWhileHeld() : PhysicalScreenSize(functions_); }

ScreenSize PhysicalScreen::SizeWhileHeld() {
  // One call for both numbers: under Wine every question about the displays costs about as
  // much as a move of an icon, and a load asks before each move.
  if (primary_ != nullptr) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (functions_.getMonitorInfo(primary_, &info) && (info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
      return {info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top};
    }
  }
  // The displays were rearranged (or cannot be asked that way): the size as before, and the
  // primary display for the next question.
  const ScreenSize size = AskAsTheThreadStands(functions_);
  primary_ = FindPrimary();
  return size;
}

HMONITOR PhysicalScreen::FindPrimary() const {
  if (functions_.monitorFromPoint == nullptr || functions_.getMonitorInfo == nullptr) {
    return nullptr;
  }
  // The primary display always holds the point 0, 0.
  return functions_.monitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

ScreenQueryScope PhysicalScreen::Hold() { return std::make_unique<Held>(*this); }

}  // namespace pelmora
