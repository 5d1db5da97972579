#include "app/SupportWin32.h"

#include "commands/Messages.h"

namespace pelmora {

FontHandle MakeFont(const wchar_t* face, int characterHeight, BYTE charset, BYTE pitchAndFamily) {
  // A negative height asks for the character height, leading excluded.
  return FontHandle(CreateFontW(-characterHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face));
}

void ShowException(HWND owner, const std::exception& error) noexcept {
  try {
    const std::wstring message = ToWide(ErrorDisplayText(error.what()));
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

}  // namespace pelmora
