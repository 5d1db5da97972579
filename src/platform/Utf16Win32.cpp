#include "platform/Utf16Win32.h"

#include <windows.h>

#include <climits>

namespace pelmora {

namespace {

std::wstring Convert(UINT codePage, DWORD flags, std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (needed <= 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

std::wstring ToWide(std::string_view text) {
  std::wstring wide = Convert(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  if (wide.empty() && !text.empty()) {
    wide = Convert(CP_ACP, 0, text);
  }
  return wide;
}

}  // namespace pelmora
