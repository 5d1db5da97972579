// A DLL that tells when it is loaded: the tests put it where a program must not load
// DLLs from (beside the program, under the names of system DLLs). When a process loads
// it, it adds a line to a file beside itself, named after itself with ".loaded" added
// ("version.dll.loaded"), of three fields with a tab between them:
//   - "unrestricted" when the DLL search of the process still took the folder the DLL
//     stands in: the process had not restricted it yet (it was loaded before the
//     program's first line), or never does; "restricted" when the search no longer found
//     a file beside the DLL, pelmora-planted-probe.dll, which the tests put there too: the
//     process had restricted it, and something loaded this DLL by a way around that.
//   - "static" when the loader resolved it as an import while it loaded the process,
//     "dynamic" when something asked for it by name;
//   - the process's program.
// It exports nothing, so a program that needs its functions finds none of them; it does
// nothing else.

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/UniqueHandleWin32.h"

namespace {

using pelmora::UniqueFileHandle;

struct ModuleFreer {
  void operator()(HMODULE module) const noexcept { ::FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

// A module's file, however long its path; empty when the system would not tell.
std::wstring ModuleFile(HMODULE module) {
  std::wstring path(32768, L'\0');
  const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  return path;
}

// Appends text to the file; nothing is done when it cannot be opened.
void Append(const std::wstring& path, const std::string& text) {
  const UniqueFileHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    return;
  }
  DWORD written = 0;
  ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Whether the search for a DLL by name would still find the probe beside this DLL, mapped
// without being run (as data, Wine would find it whatever the search).
bool SearchTakesThisFolder() {
  return UniqueModule(::LoadLibraryExW(L"pelmora-planted-probe.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES)) != nullptr;
}

std::string Utf8(const std::wstring& text) {
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

void Mark(HINSTANCE self, bool loadedWithTheProcess) {
  const std::wstring file = ModuleFile(self);
  if (file.empty()) {
    return;
  }
  std::string line = SearchTakesThisFolder() ? "unrestricted\t" : "restricted\t";
  line += loadedWithTheProcess ? "static\t" : "dynamic\t";
  line += Utf8(ModuleFile(nullptr)) + "\r\n";
  Append(file + L".loaded", line);
}

}  // namespace

// The loader tells a load with the process (reserved non-null) from a later one (null).
extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(self);
    Mark(self, reserved != nullptr);
  }
  return TRUE;
}
