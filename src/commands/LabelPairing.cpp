#include "commands/LabelPairing.h"

namespace pelmora {

SavedLabels::SavedLabels(const IconLayout& layout) {
  labels_.reserve(layout.entries.size());
  for (const IconEntry& entry : layout.entries) {
    labels_.push_back(LabelText(entry));
  }
  hasUtf16_ = layout.hasUtf16Labels;
  if (hasUtf16_) {
    utf16Labels_.reserve(layout.entries.size());
    for (const IconEntry& entry : layout.entries) {
      utf16Labels_.push_back(entry.utf16Label);
    }
  }
}

std::int32_t SavedLabels::FirstWithUtf16(std::u16string_view label) const {
  for (std::size_t j = 0; j < utf16Labels_.size(); ++j) {
    if (utf16Labels_[j] == label) {
      return static_cast<std::int32_t>(j);
    }
  }
  return -1;
}

std::int32_t SavedLabels::PartnerOf(std::string_view bytes, const std::u16string* utf16) const {
  // Two names that the code page spells alike ("??メモ" for both "🍣メモ" and "🍜メモ")
  // differ only in UTF-16.
  if (hasUtf16_ && utf16 != nullptr) {
    return FirstWithUtf16(*utf16);
  }
  return FirstWith(bytes);
}

std::int32_t SavedLabels::FirstWith(std::string_view text) const {
  // Texts of different lengths differ without a byte being read.
  for (std::size_t j = 0; j < labels_.size(); ++j) {
    if (labels_[j] == text) {
      return static_cast<std::int32_t>(j);
    }
  }
  return -1;
}

}  // namespace pelmora
