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

namespace {

// Appends text to the file; nothing is done when it cannot be opened.
void Append(const wchar_t* path, const char* text, DWORD length) {
  const HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD written = 0;
  ::WriteFile(file, text, length, &written, nullptr);
  ::CloseHandle(file);
}

// Whether the search for a DLL by name would still find the probe beside this DLL, mapped
// without being run (as data, Wine would find it whatever the search).
bool SearchTakesThisFolder() {
  const HMODULE probe = ::LoadLibraryExW(L"pelmora-planted-probe.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (probe == nullptr) {
    return false;
  }
  ::FreeLibrary(probe);
  return true;
}

void Mark(HINSTANCE self, bool loadedWithTheProcess) {
  wchar_t marker[MAX_PATH + 16] = {};
  const DWORD length = ::GetModuleFileNameW(self, marker, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return;
  }
  ::lstrcatW(marker, L".loaded");
  char line[MAX_PATH * 3 + 16] = {};
  ::lstrcpyA(line, SearchTakesThisFolder() ? "unrestricted\t" : "restricted\t");
  ::lstrcatA(line, loadedWithTheProcess ? "static\t" : "dynamic\t");
  wchar_t program[MAX_PATH] = {};
  const DWORD programLength = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  const int start = ::lstrlenA(line);
  const int converted = ::WideCharToMultiByte(CP_UTF8, 0, program, static_cast<int>(programLength), line + start,
                                              static_cast<int>(sizeof line) - start - 3, nullptr, nullptr);
  line[start + converted] = '\r';
  line[start + converted + 1] = '\n';
  Append(marker, line, static_cast<DWORD>(start + converted + 2));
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
