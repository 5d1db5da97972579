#include "app/SupportWin32.h"

#include "commands/Messages.h"

#include <iterator>
#include <string_view>

namespace pelmora {

FontHandle MakeFont(const wchar_t* face, int characterHeight, BYTE charset, BYTE pitchAndFamily) {
  // A negative height asks for the character height, leading excluded.
  return FontHandle(CreateFontW(-characterHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face));
}

void ShowException(HWND owner, const std::exception& error) noexcept {
  try {
    const std::wstring message = ToWide(ErrorDisplayText(error.what()));
    const std::wstring caption = ToWide(ErrorDisplayMessage().caption);
    MessageBoxW(owner, message.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
  } catch (...) {
    // Not even the message could be built (out of memory).
    ShowUnknownException(owner);
  }
}

void ShowUnknownException(HWND owner) noexcept {
  // An error that carries no message of its own. The table's texts are short enough to
  // widen on the stack, so that this box still shows when the heap is exhausted.
  const UserMessage& unknown = UnknownErrorMessage();
  wchar_t text[64]{};
  wchar_t caption[16]{};
  const auto widen = [](std::string_view from, wchar_t* to, int room) {
    MultiByteToWideChar(CP_UTF8, 0, from.data(), static_cast<int>(from.size()), to, room - 1);
  };
  widen(unknown.text, text, static_cast<int>(std::size(text)));
  widen(unknown.caption, caption, static_cast<int>(std::size(caption)));
  MessageBoxW(owner, text, caption, MB_ICONERROR | MB_OK);
}

}  // namespace pelmora
