#include "platform/FilePathWin32.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/PathForm.h"
#include "platform/Utf16Win32.h"

namespace pelmora {

namespace {

// The longest path the wide functions take, with its terminating zero.
constexpr DWORD kLongestPath = 32768;

// The path made full and normalised by the system; empty when it cannot be.
std::wstring FullPath(const std::wstring& given) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      return {};
    }
    // Too small a buffer answers with the size it needs, the terminating zero counted.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace

std::wstring FileSystemPath(std::wstring_view path) {
  // A path already in the "\\?\" form is normalised without its prefix, which the system
  // would take for a root to climb over: "\\?\C:\..\x" is "\\?\C:\x", never "\\?\x". A
  // share's "\\?\UNC\server\share" is normalised as "\\server\share". Any other path in
  // that form (a volume's, a device's) is taken as it stands.
  const std::u16string units = ToUtf16Units(std::wstring(path));
  std::wstring given(path);
  if (const std::optional<std::u16string> plain = WithoutExtendedLengthPrefix(units)) {
    given = ToWideUnits(*plain);
  } else if (IsExtendedLengthForm(units)) {
    return given;
  }
  const std::wstring full = FullPath(given);
  if (full.empty()) {
    return std::wstring(path);
  }
  return ToWideUnits(ExtendedLengthForm(ToUtf16Units(full)));
}

std::wstring ModuleFilePath(HMODULE module, ModuleFileNameFunction moduleFileName) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = moduleFileName(module, path.data(), static_cast<DWORD>(path.size()));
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
