#pragma once

// Pairing desktop items with saved entries by their labels, in order: the k-th desktop
// item (by item index) that carries a label takes the k-th saved entry (in file order) of
// that label, so that icons which share a label each go back to their own place. An item
// beyond the saved entries of its label has no partner and is not moved, as any icon that
// the slot does not know. Labels compare byte for byte, or as UTF-16 names where both the
// slot and the desktop have them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "slots/IconLayout.h"

namespace pelmora {

class SavedLabels {
 public:
  // Groups the entries by label once, so that no item's pairing searches the whole list.
  // The layout must stay unchanged while this object is used.
  explicit SavedLabels(const IconLayout& layout);

  // The partner of the next desktop item, items taken in ascending index: the first saved
  // entry of its label that no earlier item took, by the UTF-16 labels where the slot and
  // the desktop both have them, otherwise by the 8-bit bytes; -1: no partner. The entry
  // returned is taken. A way gives UTF-16 names for all its items or for none, so one
  // load pairs all its items by one of the two.
  std::int32_t TakePartnerOf(std::string_view bytes, const std::u16string* utf16);

 private:
  // The saved entries of each label in file order, as a chain through the entry indexes.
  template <typename Text>
  class Chains {
   public:
    explicit Chains(const std::vector<Text>& labels);
    // The first entry of label not yet taken, or -1; the chain moves past it.
    std::int32_t Take(Text label);

   private:
    // Each label's first entry not yet taken; -1: all are.
    std::unordered_map<Text, std::int32_t> first_;
    // The next entry of the same label in file order, by entry index; -1: none.
    std::vector<std::int32_t> next_;
  };

  Chains<std::string_view> byBytes_;
  Chains<std::u16string_view> byUtf16_;
  bool hasUtf16_ = false;
};

}  // namespace pelmora
