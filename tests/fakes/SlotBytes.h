#pragma once

// A slot file's bytes, written field by field from the format's table and apart from the
// program's encoder: what a test expects the program to write, or gives it to read.
// Header-only and needing none of the program's libraries, so that the unit tests, natively
// and under Wine, and the end-to-end tests share it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Version.h"

namespace pelmora {

class SlotBytes {
 public:
  // The header: "ZTDATA", a zero byte and the filler z, the program's version as three
  // words, the screen size, and the entry count, which the entries added need not match.
  SlotBytes(std::int32_t width, std::int32_t height, std::uint16_t count) : bytes_("ZTDATA\0z", 8) {
    Word(PELMORA_VERSION_MAJOR);
    Word(PELMORA_VERSION_MINOR);
    Word(PELMORA_VERSION_PATCH);
    Long(width);
    Long(height);
    Word(count);
  }

  // An entry whose label is text and a zero byte.
  SlotBytes& Entry(std::string_view text, std::int32_t x, std::int32_t y) {
    std::string stored(text);
    stored += '\0';
    return Stored(stored, x, y);
  }

  // An entry whose label is exactly these bytes, a zero byte or not at their end.
  SlotBytes& Stored(std::string_view label, std::int32_t x, std::int32_t y) {
    Word(static_cast<std::uint16_t>(label.size()));
    bytes_ += label;
    Long(x);
    Long(y);
    return *this;
  }

  // The UTF-16 labels after the records: "ZTUTF16" and a zero byte, the number of labels,
  // then each label's number of code units and the code units.
  SlotBytes& Utf16Labels(const std::vector<std::u16string>& labels) {
    bytes_ += Utf16LabelBlock(labels);
    return *this;
  }
  static std::string Utf16LabelBlock(const std::vector<std::u16string>& labels) {
    SlotBytes block;
    block.bytes_.assign("ZTUTF16\0", 8);
    block.Word(static_cast<std::uint16_t>(labels.size()));
    for (const std::u16string& label : labels) {
      block.Word(static_cast<std::uint16_t>(label.size()));
      for (const char16_t unit : label) {
        block.Word(static_cast<std::uint16_t>(unit));
      }
    }
    return block.bytes_;
  }

  // The bytes as chars, the way the Windows tests read and write files.
  const std::string& Bytes() const { return bytes_; }
  std::vector<std::byte> ByteVector() const {
    std::vector<std::byte> bytes;
    for (const char c : bytes_) {
      bytes.push_back(static_cast<std::byte>(c));
    }
    return bytes;
  }

 private:
  SlotBytes() = default;

  void Word(std::uint16_t value) {
    bytes_ += static_cast<char>(value & 0xFF);
    bytes_ += static_cast<char>(value >> 8);
  }
  void Long(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
      bytes_ += static_cast<char>((bits >> shift) & 0xFF);
    }
  }

  std::string bytes_;
};

}  // namespace pelmora
