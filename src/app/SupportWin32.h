#pragma once

// Small Win32 helpers of the window layer: owners for GDI objects and the
// application object's exception display.

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Utf16Win32.h"

namespace pelmora {

// The application title: the taskbar entry's text, the main window's caption and the
// exception display's caption.
inline constexpr wchar_t kApplicationTitle[] = L"Pelmora";

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

// A font of the given face, character height in pixels and character set, regular.
FontHandle MakeFont(const wchar_t* face, int characterHeight, BYTE charset, BYTE pitchAndFamily);

// The exception display: a modal box with the application title, an error icon and an OK
// button, that says in Japanese that the work was stopped, with the error's own message
// after it (ErrorDisplayText). owner may be null.
void ShowException(HWND owner, const std::exception& error) noexcept;
void ShowUnknownException(HWND owner) noexcept;

// Runs a message handler and shows any error that leaves it, so that no exception crosses
// the system's window procedure; fallback is the message's answer in that case.
template <typename Handler>
LRESULT Guarded(HWND owner, LRESULT fallback, Handler&& handler) noexcept {
  try {
    return handler();
  } catch (const std::exception& error) {
    ShowException(owner, error);
  } catch (...) {
    ShowUnknownException(owner);
  }
  return fallback;
}

}  // namespace pelmora
