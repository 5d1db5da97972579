#pragma once

// Paths on their way to the wide file functions, at any length and with any character.

#include <windows.h>

#include <string>
#include <string_view>

namespace pelmora {

// The path as every wide file function takes it, also past MAX_PATH: made full and
// normalised by the system ("E:\\Data" becomes "E:\Data"), then in the "\\?\" form, which
// the system takes as it stands. A path the system cannot make full stays as it is.
std::wstring FileSystemPath(std::wstring_view path);

// The full path of the module's file (null: the program's), however long; empty when the
// system does not tell it.
std::wstring ModuleFilePath(HMODULE module);

}  // namespace pelmora
