#pragma once

// Item ID lists as bytes: a list is a run of items, each starting with its own length as
// a little-endian USHORT, ended by a zero USHORT.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace shell_proxy {

// No shell item ID list comes near this; a longer one is damaged data.
inline constexpr std::size_t kLongestList = 1u << 20;

inline std::uint16_t ReadU16(const unsigned char* bytes) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The bytes of a list up to and with its terminator; 0 for a null list or one longer
// than kLongestList.
inline std::size_t ListBytes(const void* list) {
  if (list == nullptr) {
    return 0;
  }
  const auto* bytes = static_cast<const unsigned char*>(list);
  std::size_t offset = 0;
  for (;;) {
    const std::uint16_t cb = ReadU16(bytes + offset);
    if (cb == 0) {
      return offset + sizeof cb;
    }
    offset += cb;
    if (offset > kLongestList) {
      return 0;
    }
  }
}

// The length of the whole list at the start of bytes, terminator included, when one is
// there within size bytes: items of at least their own length field, then the
// terminator; 0 when there is none.
inline std::size_t WholeListAt(const unsigned char* bytes, std::size_t size) {
  std::size_t offset = 0;
  while (offset + sizeof(std::uint16_t) <= size) {
    const std::uint16_t cb = ReadU16(bytes + offset);
    if (cb == 0) {
      return offset + sizeof cb;
    }
    if (cb < sizeof cb) {
      return 0;
    }
    offset += cb;
  }
  return 0;
}

}  // namespace shell_proxy
