#pragma once

// The one hexadecimal form of bytes that the stand-in's dump and the tests' own records
// use: two lower-case digits a byte, and "-" for none, so that every field of a line is
// one word. Header-only and portable, for the stand-in and the tests alike.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace standin {

inline std::string ToHex(std::string_view bytes) {
  if (bytes.empty()) {
    return "-";
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

inline std::string ToHex(const void* data, std::size_t size) {
  return ToHex(std::string_view(static_cast<const char*>(data), size));
}

// The bytes that ToHex wrote; throws std::invalid_argument on anything else.
inline std::string FromHex(std::string_view hex) {
  if (hex == "-") {
    return {};
  }
  const auto digit = [&hex](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("not hexadecimal: " + std::string(hex));
  };
  if (hex.size() % 2 != 0) {
    throw std::invalid_argument("odd hexadecimal field: " + std::string(hex));
  }
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  }
  return bytes;
}

}  // namespace standin
