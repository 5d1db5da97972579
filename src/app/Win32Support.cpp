/*
 * Converts text between UTF-8 and UTF-16 and wraps two small window-system jobs, making a font and
 * showing an error box. Both conversions ask the system for the size first, then fill a string of
 * exactly that size; an empty result stands for empty input, for input longer than INT_MAX and for
 * a failed conversion alike.
 */
#include "app/Win32Support.h"

#include <climits>

namespace {

std::wstring Convert(UINT codePage, DWORD flags, std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  // The length is passed explicitly, since a view need not end in a null; so no terminator is
  // counted in the result either.
  const int needed = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

std::wstring ToWide(std::string_view text) {
  std::wstring wide = Convert(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  // Strict UTF-8 comes first: bytes such as 82 A0 are not valid UTF-8, give an empty result and
  // are read again in the system's ANSI code page.
  if (wide.empty() && !text.empty()) wide = Convert(CP_ACP, 0, text);
  return wide;
}

std::string ToUtf8(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

FontHandle MakeFont(const wchar_t* face, int characterHeight, BYTE charset, BYTE pitchAndFamily) {
  // A negative height asks for the character height, leading excluded.
  return FontHandle(CreateFontW(-characterHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily,
                                face));
}

// The conversion allocates and may throw, which would end the program if it left a noexcept
// function.
void ShowException(HWND owner, const std::exception& error) noexcept {
  try {
    const std::wstring message = ToWide(error.what());
    MessageBoxW(owner, message.c_str(), kApplicationTitle, MB_ICONERROR | MB_OK);
  } catch (...) {
    // Not even the message could be built (out of memory).
    ShowUnknownException(owner);
  }
}

void ShowUnknownException(HWND owner) noexcept {
  // An error that carries no message of its own.
  MessageBoxW(owner, L"\u4e0d\u660e\u306a\u30a8\u30e9\u30fc\u3067\u3059\u3002", kApplicationTitle,
              MB_ICONERROR | MB_OK);
}
