#include "platform/DllSearchWin32.h"

#include <atomic>
#include <string>

#include "platform/SystemFunctionsWin32.h"

namespace pelmora {

namespace {

// Older headers do not know the flag (it came with KB2533623).
constexpr DWORD kSearchSystem32 = 0x00000800;

// Names as the system folder holds them. version, uxtheme, dwmapi, cryptbase, cryptsp,
// propsys, userenv, profapi, apphelp, oleacc, clbcatq and setupapi come into a desktop
// program through the common controls, the theme, COM and the shell's objects;
// TextInputFramework through the input method on Windows 8 and later.
constexpr const wchar_t* kLateLoadedSystemDlls[] = {
    L"version.dll",           L"uxtheme.dll", L"dwmapi.dll",  L"cryptbase.dll", L"cryptsp.dll", L"propsys.dll",
    L"userenv.dll",           L"profapi.dll", L"apphelp.dll", L"oleacc.dll",    L"clbcatq.dll", L"setupapi.dll",
    L"TextInputFramework.dll"};

// -1: not restricted yet; else the DllSearchRoute taken.
std::atomic<int> routeTaken{-1};

// The system folder with a backslash after it; empty where the system would not tell.
std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) {
    return {};
  }
  std::wstring text(folder, length);
  if (text.back() != L'\\') {
    text += L'\\';
  }
  return text;
}

}  // namespace

DllSearchFunctions SystemDllSearchFunctions() {
  DllSearchFunctions functions;
  functions.setDefaultDllDirectories = LoadedModuleFunction<DllSearchFunctions::SetDefaultDllDirectoriesFunction>(
      L"kernel32.dll", "SetDefaultDllDirectories");
  functions.setDllDirectory =
      LoadedModuleFunction<DllSearchFunctions::SetDllDirectoryFunction>(L"kernel32.dll", "SetDllDirectoryW");
  // RtlGetVersion tells the version as it is; every process has ntdll loaded.
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  if (const auto rtlGetVersion = LoadedModuleFunction<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion")) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    functions.windowsVista = rtlGetVersion(&info) == 0 && info.dwMajorVersion == 6 && info.dwMinorVersion == 0;
  }
  return functions;
}

std::span<const wchar_t* const> LateLoadedSystemDlls() { return kLateLoadedSystemDlls; }

DllSearchRoute RestrictDllSearch(const DllSearchFunctions& functions) {
  if (functions.setDefaultDllDirectories != nullptr && !functions.windowsVista &&
      functions.setDefaultDllDirectories(kSearchSystem32) != FALSE) {
    return DllSearchRoute::SystemFolderOnly;
  }
  if (functions.setDllDirectory != nullptr) {
    functions.setDllDirectory(L"");
  }
  const std::wstring folder = SystemFolder();
  if (!folder.empty()) {
    for (const wchar_t* name : kLateLoadedSystemDlls) {
      // By full path, and its own imports from the same folder. Loaded for the life of
      // the process on purpose: a later load by name then finds this one.
      ::LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
  }
  return DllSearchRoute::PreloadedFromSystemFolder;
}

DllSearchRoute RestrictDllSearch() {
  const DllSearchRoute route = RestrictDllSearch(SystemDllSearchFunctions());
  routeTaken = static_cast<int>(route);
  return route;
}

std::optional<DllSearchRoute> DllSearchRouteTaken() {
  const int route = routeTaken.load();
  if (route < 0) {
    return std::nullopt;
  }
  return static_cast<DllSearchRoute>(route);
}

}  // namespace pelmora
