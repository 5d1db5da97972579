#include "check/ModulesReportWin32.h"

#include <windows.h>

#include <tlhelp32.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DllSearchWin32.h"
#include "platform/SystemFunctionsWin32.h"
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

// The modules from outside the system folders, as the rest of the line; may take long
// (see ModulesReport).
// ntdll's loader lock, held while the snapshot walks the module list, so that no other
// thread loads or unloads a module meanwhile (COM unloads proxy DLLs on threads of its own).
using LockLoaderLock = LONG(NTAPI*)(ULONG flags, ULONG* disposition, ULONG_PTR* cookie);
using UnlockLoaderLock = LONG(NTAPI*)(ULONG flags, ULONG_PTR cookie);

class LoaderLockScope {
 public:
  LoaderLockScope() {
    const auto lock = LoadedModuleFunction<LockLoaderLock>(L"ntdll.dll", "LdrLockLoaderLock");
    unlock_ = LoadedModuleFunction<UnlockLoaderLock>(L"ntdll.dll", "LdrUnlockLoaderLock");
    held_ = lock && unlock_ && lock(0, nullptr, &cookie_) >= 0;
  }
  ~LoaderLockScope() {
    if (held_) {
      unlock_(0, cookie_);
    }
  }
  LoaderLockScope(const LoaderLockScope&) = delete;
  LoaderLockScope& operator=(const LoaderLockScope&) = delete;

 private:
  UnlockLoaderLock unlock_ = nullptr;
  ULONG_PTR cookie_ = 0;
  bool held_ = false;
};

std::string OutsideModules() {
  const LoaderLockScope loaderLock;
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
    return "; the modules were not told (Windows error " + std::to_string(error) + ")";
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
  return "; modules from outside the system folders and the side-by-side store: " +
         (count == 0 ? std::string("none") : std::to_string(count) + ": " + outside);
}

// How long the module list may take before the line says it was not told, in ms.
constexpr DWORD kModulesLimitMs = 10000;

struct ModulesJob {
  std::string outside;
};

DWORD WINAPI ListOutsideModules(void* parameter) {
  const std::unique_ptr<std::shared_ptr<ModulesJob>> job(static_cast<std::shared_ptr<ModulesJob>*>(parameter));
  (*job)->outside = OutsideModules();
  return 0;
}

}  // namespace

std::string ModulesReport() {
  const std::string search = SearchText();
  // The snapshot walks the process's module list; under Wine, a walk that meets a module
  // being unloaded by another thread can run on without end. The check must end all the
  // same: the walk runs on a thread of its own, which shares the job with this one, and a
  // walk that has not ended in time is left behind (the process's end stops it).
  const auto job = std::make_shared<ModulesJob>();
  auto handedOver = std::make_unique<std::shared_ptr<ModulesJob>>(job);
  const UniqueHandle thread(::CreateThread(nullptr, 0, ListOutsideModules, handedOver.get(), 0, nullptr));
  if (!thread) {
    return search + OutsideModules();
  }
  handedOver.release();  // the thread owns it now
  if (::WaitForSingleObject(thread.get(), kModulesLimitMs) != WAIT_OBJECT_0) {
    return search + "; the modules were not told (the list took more than " + std::to_string(kModulesLimitMs / 1000) +
           " s)";
  }
  return search + job->outside;
}

}  // namespace pelmora::check
