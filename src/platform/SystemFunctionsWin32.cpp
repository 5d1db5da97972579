/*
 * Answers questions about processes through kernel32 functions looked up on each call, so a
 * missing function becomes a fallback or an empty result instead of a failed program start.
 * OpenProcessToQuery supplies the handle with which ProgramFileOf asks for a path; MachineOf takes
 * a handle its caller has opened. No state is kept between calls, and handles opened here close
 * through UniqueHandle.
 */
#include "platform/SystemFunctionsWin32.h"

namespace pelmora {

namespace {

// Windows Vista's limited query right; older headers and older systems do not know it.
constexpr DWORD kQueryLimitedInformation = 0x1000;

using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
using QueryFullProcessImageNameFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);

}  // namespace

MachineAnswer MachineOf(HANDLE process) {
  if (const auto isWow64Process2 = LoadedModuleFunction<IsWow64Process2Function>(L"kernel32.dll", "IsWow64Process2")) {
    USHORT guest = 0;
    USHORT native = 0;
    if (isWow64Process2(process, &guest, &native) == FALSE) {
      return {};
    }
    // The casts hold only while Machine's enumerators carry the same numbers as the system's
    // machine codes.
    return {true, static_cast<Machine>(guest), static_cast<Machine>(native)};
  }
  const auto isWow64Process = LoadedModuleFunction<IsWow64ProcessFunction>(L"kernel32.dll", "IsWow64Process");
  if (isWow64Process == nullptr) {
    // Still a told answer, unlike the empty one after a failed call.
    return {true, Machine::None, Machine::None};
  }
  BOOL wow64 = FALSE;
  if (isWow64Process(process, &wow64) == FALSE) {
    return {};
  }
  // IsWow64Process says nothing of the system's own machine, so the last field stays None.
  return {true, wow64 != FALSE ? Machine::X86 : Machine::None, Machine::None};
}

bool ReservesMemoryInOtherProcesses() {
  // Looked up rather than imported: the Windows 95 family's kernel has no such function.
  using VirtualAllocExFunction = LPVOID(WINAPI*)(HANDLE, LPVOID, SIZE_T, DWORD, DWORD);
  using VirtualFreeExFunction = BOOL(WINAPI*)(HANDLE, LPVOID, SIZE_T, DWORD);
  const auto allocate = LoadedModuleFunction<VirtualAllocExFunction>(L"kernel32.dll", "VirtualAllocEx");
  const auto release = LoadedModuleFunction<VirtualFreeExFunction>(L"kernel32.dll", "VirtualFreeEx");
  // Both are needed before anything is reserved, or the trial page could not be given back.
  if (allocate == nullptr || release == nullptr) {
    return false;
  }
  const UniqueHandle self(OpenProcess(PROCESS_VM_OPERATION, FALSE, GetCurrentProcessId()));
  if (self == nullptr) {
    return false;
  }
  void* const reserved = allocate(self.get(), nullptr, 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (reserved == nullptr) {
    return false;
  }
  // MEM_RELEASE demands size 0 and frees the whole region.
  release(self.get(), reserved, 0, MEM_RELEASE);
  return true;
}

UniqueHandle OpenProcessToQuery(DWORD processId) {
  if (HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, processId)) {
    return UniqueHandle(process);
  }
  // Reached after any failure of the first try, a denied one included.
  return UniqueHandle(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
}

std::wstring ProgramFileOf(DWORD processId) {
  const auto queryImageName =
      LoadedModuleFunction<QueryFullProcessImageNameFunction>(L"kernel32.dll", "QueryFullProcessImageNameW");
  if (queryImageName == nullptr) {
    return {};
  }
  const UniqueHandle process = OpenProcessToQuery(processId);
  wchar_t name[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  if (process == nullptr || queryImageName(process.get(), 0, name, &length) == FALSE) {
    return {};
  }
  // On success length has changed from the buffer's capacity to the characters written, without
  // the terminating zero.
  return std::wstring(name, length);
}

}  // namespace pelmora
