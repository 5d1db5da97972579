#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

struct IconEntry {
  // The label as the list view gave it (system code page), its terminating zero byte
  // included; normally the last byte is zero, but a label read from a damaged file is
  // kept as stored. At most 65,535 bytes.
  std::vector<char> label;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // The label in UTF-16, where the desktop gave it or the slot file holds it
  // (hasUtf16Labels); otherwise empty.
  std::u16string utf16Label;

  std::uint16_t labelLength() const { return static_cast<std::uint16_t>(label.size()); }
};

struct IconLayout {
  // At most 65,535 entries.
  std::vector<IconEntry> entries;
  // Whether every entry's utf16Label holds its UTF-16 label: after a save on a way that
  // reads names in UTF-16, and after a read of a slot file that holds them.
  bool hasUtf16Labels = false;

  std::uint16_t count() const { return static_cast<std::uint16_t>(entries.size()); }
};

void ClearLayout(IconLayout& layout);

// The label's text: its bytes up to the first zero byte, or all of its bytes when none of
// them is zero.
std::string_view LabelText(const IconEntry& entry);

}  // namespace pelmora
