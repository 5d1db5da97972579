#include "platform/FilePathWin32.h"

#include <algorithm>

#include "platform/PathForm.h"
#include "platform/Utf16Win32.h"

namespace pelmora {

namespace {

// The longest path the wide functions take, with its terminating zero.
constexpr DWORD kLongestPath = 32768;

}  // namespace

std::wstring FileSystemPath(std::wstring_view path) {
  const std::wstring given(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      return given;
    }
    // Too small a buffer answers with the size it needs, the terminating zero counted.
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  return ToWideUnits(ExtendedLengthForm(ToUtf16Units(full)));
}

std::wstring ModuleFilePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    // A name that filled the whole buffer may have been cut (Windows XP says nothing of it).
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= kLongestPath) {
      return {};
    }
    path.resize(std::min<std::size_t>(path.size() * 2, kLongestPath));
  }
}

}  // namespace pelmora
