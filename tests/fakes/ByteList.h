#pragma once

// Bytes written out in a test, one value 0..255 each.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace pelmora {

inline std::vector<std::byte> ByteList(std::initializer_list<int> values) {
  std::vector<std::byte> bytes;
  for (const int value : values) {
    bytes.push_back(static_cast<std::byte>(value));
  }
  return bytes;
}

}  // namespace pelmora
