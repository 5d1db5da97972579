#pragma once

// Where this process looks for the DLLs that it and the system's DLLs load after start:
// the system folder only. Windows looks in the program's own folder first for every DLL
// that is not one of its known DLLs, and a portable program's folder is wherever the user
// unpacked it (often Downloads, where a browser drops whatever a page sends): a DLL lying
// there under a system DLL's name would run inside the program. Both programs restrict the
// search in their first line, before anything can load a DLL. Win32 only.

#include <windows.h>

#include <optional>
#include <span>

namespace pelmora {

// Which way the search was restricted.
enum class DllSearchRoute {
  // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32): every later load by name
  // looks in the system folder only (Windows 8 on; Vista and 7 with KB2533623).
  SystemFolderOnly,
  // Where that call is missing, or on Windows Vista, where some of the shell's COM objects
  // fail to be made after it: SetDllDirectoryW(L"") takes the current folder out of the
  // search (Windows XP SP1 on), and the system DLLs that the program and the shell load
  // late are loaded first, from the system folder by full path, so that a later load by
  // name finds them loaded.
  PreloadedFromSystemFolder,
};

// The functions that the restriction calls, as this Windows has them; null where it has
// not. The system's are looked up at run time (SystemDllSearchFunctions); a test hands in
// its own.
struct DllSearchFunctions {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCWSTR);

  SetDefaultDllDirectoriesFunction setDefaultDllDirectories = nullptr;
  SetDllDirectoryFunction setDllDirectory = nullptr;
  // Windows Vista (NT 6.0), where SetDefaultDllDirectories is not taken.
  bool windowsVista = false;
};

// What this Windows has, from kernel32.dll and the version that ntdll.dll tells.
DllSearchFunctions SystemDllSearchFunctions();

// The system DLLs loaded from the system folder first where the search cannot be
// restricted to it: those that a desktop program, its common controls and the shell's COM
// objects load after start and that are not known DLLs on every Windows. A name this
// Windows does not have is passed over.
std::span<const wchar_t* const> LateLoadedSystemDlls();

// Restricts the search with the functions given and tells the way taken.
DllSearchRoute RestrictDllSearch(const DllSearchFunctions& functions);

// Restricts this process's search with the system's own functions, once, as the first
// thing each program does; the way taken stays known to DllSearchRouteTaken.
DllSearchRoute RestrictDllSearch();

// The way that RestrictDllSearch() took in this process; empty when it has not run.
std::optional<DllSearchRoute> DllSearchRouteTaken();

}  // namespace pelmora
