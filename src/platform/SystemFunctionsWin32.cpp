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

UniqueHandle OpenProcessToQuery(DWORD processId) {
  if (HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, processId)) {
    return UniqueHandle(process);
  }
  return UniqueHandle(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
}

}  // namespace pelmora
