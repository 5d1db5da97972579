/*
 * Converts in two passes: a call without a buffer measures the result, then a second fills a
 * string of exactly that size. ToWide and ToUtf8 build on the two code page functions, while the
 * ...Units pair only copies between equally wide types.
 */
#include "platform/Utf16Win32.h"

#include <windows.h>

#include <climits>
#include <utility>

namespace pelmora {

std::optional<std::wstring> WideFromCodePage(std::string_view bytes, unsigned codePage, InvalidBytes invalid) {
  // Handled first because the system call rejects length 0, and its 0 result would look like a
  // failure.
  if (bytes.empty()) {
    return std::wstring();
  }
  // The system call takes its length as an int.
  if (bytes.size() > INT_MAX) {
    return std::nullopt;
  }
  const DWORD flags = invalid == InvalidBytes::kRefuse ? MB_ERR_INVALID_CHARS : 0;
  const auto length = static_cast<int>(bytes.size());
  const int units = ::MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
  if (units <= 0) {
    return std::nullopt;
  }
  // Both passes need the same flags and input, or units would not fit: the UTF-8 bytes C3 A9
  // measure as one unit.
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(codePage, flags, bytes.data(), length, wide.data(), units);
  return wide;
}

std::string CodePageFromWide(std::wstring_view text, unsigned codePage) {
  if (text.empty() || text.size() > INT_MAX) {
    return {};
  }
  const auto length = static_cast<int>(text.size());
  const int bytes = ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return {};
  }
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

std::wstring ToWide(std::string_view text) {
  if (std::optional<std::wstring> wide = WideFromCodePage(text, CP_UTF8, InvalidBytes::kRefuse)) {
    return *std::move(wide);
  }
  // Invalid bytes are replaced here, not refused.
  return WideFromCodePage(text, CP_ACP).value_or(std::wstring());
}

std::string ToUtf8(std::wstring_view text) { return CodePageFromWide(text, CP_UTF8); }

// Keeps the unit-by-unit copies below lossless; surrogate pairs pass through unchanged.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::u16string ToUtf16Units(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

std::wstring ToWideUnits(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace pelmora
