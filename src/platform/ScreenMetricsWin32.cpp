#include "platform/ScreenMetricsWin32.h"

namespace pelmora {

namespace {

// The thread per-monitor DPI aware while the object lives, where the system allows it.
class PerMonitorAwareness {
 public:
  explicit PerMonitorAwareness(SetThreadDpiAwarenessContextFunction set) : set_(set) {
    if (set_ == nullptr) {
      return;
    }
    // The second version came with Windows 10 version 1703; the first is there since 1607.
    // A context the system does not know is refused with null and changes nothing.
    previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (previous_ == nullptr) {
      previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    }
  }
  ~PerMonitorAwareness() {
    if (previous_ != nullptr) {
      set_(previous_);
    }
  }
  PerMonitorAwareness(const PerMonitorAwareness&) = delete;
  PerMonitorAwareness& operator=(const PerMonitorAwareness&) = delete;

 private:
  SetThreadDpiAwarenessContextFunction set_;
  // Null: the thread was left as it was.
  DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

}  // namespace

ScreenMetricsFunctions SystemScreenMetricsFunctions() {
  ScreenMetricsFunctions functions;
  functions.getSystemMetrics = &::GetSystemMetrics;
  // user32 is loaded: the program links it. Through a plain function pointer type first,
  // which any function pointer may become.
  if (const HMODULE user32 = ::GetModuleHandleW(L"user32.dll"); user32 != nullptr) {
    functions.setThreadDpiAwarenessContext = reinterpret_cast<SetThreadDpiAwarenessContextFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
  }
  return functions;
}

ScreenSize PhysicalScreenSize(const ScreenMetricsFunctions& functions) {
  const PerMonitorAwareness awareness(functions.setThreadDpiAwarenessContext);
  return {functions.getSystemMetrics(SM_CXSCREEN), functions.getSystemMetrics(SM_CYSCREEN)};
}

}  // namespace pelmora
