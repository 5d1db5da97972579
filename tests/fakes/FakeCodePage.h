#pragma once

// A small code page for the tests that must not depend on the system's, built like
// Shift_JIS where it matters: a lead byte starts a double-byte character, and a lead byte
// without its trail byte reads as U+30FB, as Windows reads one in code page 932.
//   0x00..0x7F   the ASCII character
//   0x82 b       the character U+3000 + b (0x82 0xA0 is U+30A0)
//   0x82 at end  U+30FB
//   other bytes  the Latin-1 character of the byte (0xE9 is "é")
// A character outside these becomes "?" in a label, as the list view's 8-bit answer
// gives it.

#include <string>
#include <string_view>

#include "platform/Services.h"

namespace pelmora {

class FakeCodePage final : public CodePage {
 public:
  static constexpr unsigned char kLeadByte = 0x82;

  std::u16string ToUtf16(std::string_view bytes) const override {
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte != kLeadByte) {
        text.push_back(static_cast<char16_t>(byte));
      } else if (i + 1 < bytes.size()) {
        text.push_back(static_cast<char16_t>(0x3000 + static_cast<unsigned char>(bytes[++i])));
      } else {
        text.push_back(u'\u30FB');
      }
    }
    return text;
  }

  // The other way: each character as the bytes that read as it, "?" for any other.
  std::string FromUtf16(std::u16string_view text) const override {
    std::string bytes;
    for (const char16_t unit : text) {
      if (unit < 0x100 && unit != kLeadByte) {
        bytes.push_back(static_cast<char>(unit));
      } else if (unit >= 0x3000 && unit < 0x3100) {
        bytes.push_back(static_cast<char>(kLeadByte));
        bytes.push_back(static_cast<char>(unit - 0x3000));
      } else {
        bytes.push_back('?');
      }
    }
    return bytes;
  }
};

}  // namespace pelmora
