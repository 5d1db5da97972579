#pragma once

// The one place where bytes of a code page become UTF-16 and back, on the Win32 side: the
// program's own texts (UTF-8) on their way to the ...W functions, labels in the system code
// page, and the texts of the test helpers and the stand-in desktop.

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// How bytes that are not valid in their code page are taken.
enum class InvalidBytes {
  kReplace,  // each becomes the code page's replacement character
  kRefuse,   // the conversion gives no text at all
};

// Bytes of a code page (CP_UTF8, CP_ACP, ...) as UTF-16. No value only when `invalid` is
// kRefuse and the bytes are not valid there; an empty text gives an empty one.
std::optional<std::wstring> WideFromCodePage(std::string_view bytes, unsigned codePage,
                                             InvalidBytes invalid = InvalidBytes::kReplace);

// UTF-16 as bytes of a code page; what it cannot hold becomes its default character.
std::string CodePageFromWide(std::wstring_view text, unsigned codePage);

// UTF-8 to UTF-16. Bytes that are not UTF-8 are read in the system code page instead, so
// that a message from the C runtime still shows.
std::wstring ToWide(std::string_view text);

// UTF-16 to UTF-8.
std::string ToUtf8(std::wstring_view text);

// A Windows UTF-16 text as the core holds it (wchar_t is two bytes here), and back.
std::u16string ToUtf16Units(std::wstring_view text);
std::wstring ToWideUnits(std::u16string_view text);

}  // namespace pelmora
