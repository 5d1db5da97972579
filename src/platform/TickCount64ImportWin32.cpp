// The C++ run-time's thread library asks kernel32.dll for GetTickCount64, which Windows
// XP does not have: with that import in its table the program would not start there.
// This file fills the import's slot itself, with a function that takes GetTickCount64
// from the system at run time where there is one and widens GetTickCount where not.
// Linked into pelmora.exe directly, ahead of the system's import library, so that the
// slot defined here is the one the thread library finds.

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/SystemFunctionsWin32.h"
#include "platform/TickCount.h"

namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

// Null until the first call has looked; then the system's function, or the fallback.
// Plain atomics with constant initialisation: the thread library may call in before
// any dynamic initialisation has run.
std::atomic<TickCount64Function> resolved{nullptr};
std::atomic<std::uint64_t> lastWidened{0};

ULONGLONG WINAPI WidenedTickCount() {
  std::uint64_t last = lastWidened.load();
  for (;;) {
    const std::uint64_t next = pelmora::WidenTickCount(last, GetTickCount());
    if (next == last || lastWidened.compare_exchange_weak(last, next)) {
      return next;
    }
  }
}

ULONGLONG WINAPI TickCount64() {
  TickCount64Function function = resolved.load();
  if (function == nullptr) {
    const auto system = pelmora::LoadedModuleFunction<TickCount64Function>(L"kernel32.dll", "GetTickCount64");
    function = system != nullptr ? system : &WidenedTickCount;
    resolved.store(function);
  }
  return function();
}

}  // namespace

// The import slot under the name the import library gives it: stdcall decoration on x86.
extern "C" {
#if defined(__i386__)
TickCount64Function pelmoraTickCount64Slot __asm__("__imp__GetTickCount64@0") = &TickCount64;
#else
TickCount64Function pelmoraTickCount64Slot __asm__("__imp_GetTickCount64") = &TickCount64;
#endif
}
