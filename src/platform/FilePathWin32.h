#pragma once

// Paths on their way to the wide file functions, at any length and with any character.

#include <windows.h>

#include <string>
#include <string_view>

namespace pelmora {

// The path as every wide file function takes it, also past MAX_PATH: made full and
// normalised by the system ("E:\\Data" becomes "E:\Data"), then in the "\\?\" form, which
// the system takes as it stands. A path already in that form is normalised without its
// prefix. A path the system cannot make full stays as it is.
std::wstring FileSystemPath(std::wstring_view path);

// How the module's file name is asked for: GetModuleFileNameW, or a test's stand-in.
using ModuleFileNameFunction = DWORD(WINAPI*)(HMODULE module, LPWSTR name, DWORD size);

// The full path of the module's file (null: the program's), however long; empty when the
// system does not tell it.
std::wstring ModuleFilePath(HMODULE module, ModuleFileNameFunction moduleFileName = ::GetModuleFileNameW);

}  // namespace pelmora
