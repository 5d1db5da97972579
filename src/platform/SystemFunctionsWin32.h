#pragma once

// System functions that only newer Windows versions have, looked up at run time so that
// the program still starts where they are missing (the 32-bit build starts on Windows XP,
// the 64-bit one on Windows XP x64 Edition). Win32 only.

#include <windows.h>

#include <optional>

#include "platform/UniqueHandleWin32.h"

namespace pelmora {

// A function of a module that this process has loaded, by name, as the type it has; null
// when the module is not loaded or this Windows does not have the function.
template <typename Function>
Function LoadedModuleFunction(const wchar_t* module, const char* name) {
  const HMODULE loaded = GetModuleHandleW(module);
  if (loaded == nullptr) {
    return nullptr;
  }
  // GetProcAddress hands every function out as one generic pointer type; a plain function
  // pointer type in between lets it become any other.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(loaded, name)));
}

// Whether a process runs under WOW64 (a 32-bit process on 64-bit Windows). A system
// without IsWow64Process (before Windows XP SP2) has no WOW64, so there the answer is
// false; empty when the system has the function but it fails for this process.
std::optional<bool> IsWow64(HANDLE process);

// Whether this system can reserve memory in another process (VirtualAllocEx), whatever
// platform it reports: tried on this process through a handle of the kind that another
// process's would be. The NT family can; the Windows 95 family cannot.
bool ReservesMemoryInOtherProcesses();

// Opens a process with the least access that IsWow64 needs: the limited query right
// from Windows Vista on, the full query right before that, where the limited one is
// unknown. Empty when the process cannot be opened.
UniqueHandle OpenProcessToQuery(DWORD processId);

}  // namespace pelmora
