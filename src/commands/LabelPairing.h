#pragma once

// Pairing a desktop item with a saved entry by its label: the first saved entry in file
// order whose label is the item's, compared byte for byte. A plain linear search, so that
// the first entry of a label wins exactly as the slot file lists them; no index is built.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "slots/IconLayout.h"

namespace pelmora {

class SavedLabels {
 public:
  // Takes the text of every entry the layout holds once, so that the search compares
  // only bytes. The layout must stay unchanged while this object is used.
  explicit SavedLabels(const IconLayout& layout);

  // The index of the first saved entry whose label is text, or -1: no partner.
  std::int32_t FirstWith(std::string_view text) const;

  // The index of the first saved entry whose UTF-16 label is label, or -1: no partner.
  // Only for a slot that holds every entry's label in UTF-16.
  std::int32_t FirstWithUtf16(std::u16string_view label) const;

  // The partner of a desktop item: by the UTF-16 labels where the slot and the desktop
  // both have them, otherwise by the 8-bit bytes.
  std::int32_t PartnerOf(std::string_view bytes, const std::u16string* utf16) const;

 private:
  std::vector<std::string_view> labels_;
  std::vector<std::u16string_view> utf16Labels_;
  bool hasUtf16_ = false;
};

}  // namespace pelmora
