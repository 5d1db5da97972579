#include "platform/SystemFunctionsWin32.h"

namespace pelmora {

namespace {

// Windows Vista's limited query right; older headers and older systems do not know it.
constexpr DWORD kQueryLimitedInformation = 0x1000;

using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);

}  // namespace

std::optional<bool> IsWow64(HANDLE process) {
  const auto isWow64Process = LoadedModuleFunction<IsWow64ProcessFunction>(L"kernel32.dll", "IsWow64Process");
  if (isWow64Process == nullptr) {
    return false;
  }
  BOOL answer = FALSE;
  if (isWow64Process(process, &answer) == FALSE) {
    return std::nullopt;
  }
  return answer != FALSE;
}

bool ReservesMemoryInOtherProcesses() {
  // Looked up rather than imported: the Windows 95 family's kernel has no such function.
  using VirtualAllocExFunction = LPVOID(WINAPI*)(HANDLE, LPVOID, SIZE_T, DWORD, DWORD);
  using VirtualFreeExFunction = BOOL(WINAPI*)(HANDLE, LPVOID, SIZE_T, DWORD);
  const auto allocate = LoadedModuleFunction<VirtualAllocExFunction>(L"kernel32.dll", "VirtualAllocEx");
  const auto release = LoadedModuleFunction<VirtualFreeExFunction>(L"kernel32.dll", "VirtualFreeEx");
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
  release(self.get(), reserved, 0, MEM_RELEASE);
  return true;
}

UniqueHandle OpenProcessToQuery(DWORD processId) {
  if (HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, processId)) {
    return UniqueHandle(process);
  }
  return UniqueHandle(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
}

}  // namespace pelmora
