#pragma once

// System functions that only newer Windows versions have, looked up at run time so that
// the program still starts where they are missing (the 32-bit build starts on Windows XP,
// the 64-bit one on Windows XP x64 Edition). Win32 only.

#include <windows.h>

#include <string>

#include "platform/Machine.h"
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

// The machine this program's code is built for.
#if defined(__aarch64__) || defined(_M_ARM64)
inline constexpr Machine kThisProgramMachine = Machine::Arm64;
#elif defined(__x86_64__) || defined(_M_X64)
inline constexpr Machine kThisProgramMachine = Machine::X64;
#else
inline constexpr Machine kThisProgramMachine = Machine::X86;
#endif

// What the system tells of a process's machine. IsWow64Process2 (Windows 10 1709 and
// later, looked up at run time) names the machine that a WOW64 process runs as a guest
// and the system's own; where it is missing, IsWow64Process says whether the process is a
// WOW64 one, taken as an x86 guest, since the systems without IsWow64Process2 run no other
// (it would answer FALSE for an x86 process on ARM64 Windows, which always has the newer
// function); a system without either (before Windows XP SP2) has no WOW64. Not told when
// the system has a function but it fails for this process.
MachineAnswer MachineOf(HANDLE process);

// Whether this system can reserve memory in another process (VirtualAllocEx), whatever
// platform it reports: tried on this process through a handle of the kind that another
// process's would be. The NT family can; the Windows 95 family cannot.
bool ReservesMemoryInOtherProcesses();

// Opens a process with the least access that MachineOf needs: the limited query right
// from Windows Vista on, the full query right before that, where the limited one is
// unknown. Empty when the process cannot be opened.
UniqueHandle OpenProcessToQuery(DWORD processId);

// The file of the program that runs as process processId, with its folder, as the system
// names it; empty where it would not tell (QueryFullProcessImageNameW comes with Windows
// Vista: looked up at run time).
std::wstring ProgramFileOf(DWORD processId);

}  // namespace pelmora
