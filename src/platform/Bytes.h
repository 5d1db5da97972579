#pragma once

// Plain byte handling that every layer shares: texts that end at a zero byte, and numbers
// stored little-endian. Portable, header only.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pelmora {

// The text at text before its first zero byte, or all limit bytes when none of them is
// zero. Reads byte by byte and stops at the zero byte, so that it reads nothing after
// the zero byte even when limit reaches further than the memory the text lies in.
inline std::string_view TextBeforeZero(const char* text, std::size_t limit) noexcept {
  std::size_t length = 0;
  while (length < limit && text[length] != '\0') {
    ++length;
  }
  return {text, length};
}

// The bytes before the first zero byte, never beyond the span.
inline std::string_view TextBeforeZero(std::string_view bytes) noexcept {
  return TextBeforeZero(bytes.data(), bytes.size());
}
inline std::string_view TextBeforeZero(std::span<const std::byte> bytes) noexcept {
  return TextBeforeZero(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The unsigned number that bytes hold, least significant byte first; at most 8 bytes.
inline std::uint64_t ReadLittleEndian(std::span<const std::byte> bytes) noexcept {
  assert(bytes.size() <= 8);
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = (value << 8) | std::to_integer<std::uint64_t>(bytes[i]);
  }
  return value;
}

// Fills bytes with the low bytes of value, least significant byte first; at most 8 bytes.
inline void WriteLittleEndian(std::span<std::byte> bytes, std::uint64_t value) noexcept {
  assert(bytes.size() <= 8);
  for (std::byte& byte : bytes) {
    byte = static_cast<std::byte>(value & 0xFFu);
    value >>= 8;
  }
}

// A signed 32-bit value stored little-endian, in two's complement whatever the host's
// order.
inline std::int32_t ReadInt32(std::span<const std::byte, 4> bytes) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(bytes)));
}

// An unsigned 16-bit value stored little-endian.
inline std::uint16_t ReadUInt16(std::span<const std::byte, 2> bytes) noexcept {
  return static_cast<std::uint16_t>(ReadLittleEndian(bytes));
}

}  // namespace pelmora
