#pragma once

// A whole file read or written in one go, by a Unicode path: how the stand-in reads its
// icon file and writes its dump, and how the tests read and write what they check.
// Win32 only; header-only, for the stand-in and the tests alike.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/UniqueHandleWin32.h"

namespace standin {

// The file's bytes; empty when it cannot be opened.
inline std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  const pelmora::UniqueFileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    return std::nullopt;
  }
  std::string contents;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr) != FALSE && read > 0) {
    contents.append(chunk, read);
  }
  return contents;
}

// Creates or replaces the file with these bytes; false when not every byte was written.
inline bool WriteWholeFile(const std::wstring& path, std::string_view contents) {
  const pelmora::UniqueFileHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    return false;
  }
  DWORD written = 0;
  return WriteFile(file.get(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) != FALSE &&
         written == contents.size();
}

}  // namespace standin
