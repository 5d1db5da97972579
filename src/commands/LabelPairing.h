#pragma once

// Pairing a desktop item with a saved entry by its label: the first saved entry in file
// order whose label is the item's, compared byte for byte. A plain linear search, so that
// the first entry of a label wins exactly as the slot file lists them; no index is built.

#include <cstdint>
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

  std::size_t Size() const { return labels_.size(); }

 private:
  std::vector<std::string_view> labels_;
};

}  // namespace pelmora
