#include "check/ModulesReportWin32.h"

#include <windows.h>

#include <tlhelp32.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/DllSearchWin32.h"
#include "platform/UniqueHandleWin32.h"
#include "platform/Utf16Win32.h"

namespace pelmora::check {

namespace {

std::string SearchText() {
  const std::optional<DllSearchRoute> route = DllSearchRouteTaken();
  if (!route) {
    return "DLL search not restricted";
  }
  switch (*route) {
    case DllSearchRoute::SystemFolderOnly: return "DLL search: the system folder only (SetDefaultDllDirectories)";
    case DllSearchRoute::PreloadedFromSystemFolder:
      return "DLL search: the current folder taken out (SetDllDirectoryW), the late system DLLs loaded from the "
             "system folder first";
  }
  return "DLL search not known";
}

// Upper case, with a backslash at the end, to compare folders with.
std::wstring FolderForm(std::wstring folder) {
  if (folder.empty()) {
    return folder;
  }
  if (folder.back() != L'\\') {
    folder += L'\\';
  }
  ::CharUpperBuffW(folder.data(), static_cast<DWORD>(folder.size()));
  return folder;
}

// The folders whose modules are the system's: the system folder as this process sees it,
// the 32-bit one of a 64-bit Windows (SysWOW64: where a 32-bit process's system DLLs come
// from) and the side-by-side store (the common controls 6.0).
std::vector<std::wstring> SystemFolders() {
  std::vector<std::wstring> folders;
  wchar_t folder[MAX_PATH + 1] = {};
  if (const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH + 1); length > 0 && length <= MAX_PATH) {
    folders.push_back(FolderForm(std::wstring(folder, length)));
  }
  if (const UINT length = ::GetSystemWow64DirectoryW(folder, MAX_PATH + 1); length > 0 && length <= MAX_PATH) {
    folders.push_back(FolderForm(std::wstring(folder, length)));
  }
  if (const UINT length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH + 1); length > 0 && length <= MAX_PATH) {
    folders.push_back(FolderForm(std::wstring(folder, length)) + L"WINSXS\\");
  }
  return folders;
}

bool InSystemFolder(const std::wstring& path, const std::vector<std::wstring>& folders) {
  std::wstring upper = path;
  ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  for (const std::wstring& folder : folders) {
    if (upper.compare(0, folder.size(), folder) == 0 && upper.find(L'\\', folder.size()) == std::wstring::npos) {
      return true;
    }
    // The side-by-side store keeps each assembly in a folder of its own.
    if (folder.ends_with(L"\\WINSXS\\") && upper.compare(0, folder.size(), folder) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ModulesReport() {
  const std::string search = SearchText();
  // A snapshot may fail while a module is being loaded (ERROR_BAD_LENGTH): asked again.
  UniqueInvalidValueHandle<HandleCloser> snapshot;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 5 && !snapshot; ++attempt) {
    snapshot.reset(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0));
    error = snapshot ? ERROR_SUCCESS : ::GetLastError();
    if (error != ERROR_BAD_LENGTH) {
      break;
    }
  }
  if (!snapshot) {
    return search + "; the modules were not told (Windows error " + std::to_string(error) + ")";
  }
  const std::vector<std::wstring> folders = SystemFolders();
  const HMODULE program = ::GetModuleHandleW(nullptr);
  std::string outside;
  int count = 0;
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  for (BOOL more = ::Module32FirstW(snapshot.get(), &module); more != FALSE;
       more = ::Module32NextW(snapshot.get(), &module)) {
    if (module.hModule == program || InSystemFolder(module.szExePath, folders)) {
      continue;
    }
    outside += (count++ == 0 ? "" : ", ") + ToUtf8(module.szExePath);
  }
  return search + "; modules from outside the system folders and the side-by-side store: " +
         (count == 0 ? std::string("none") : std::to_string(count) + ": " + outside);
}

}  // namespace pelmora::check
