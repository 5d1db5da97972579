#include "commands/LabelPairing.h"

namespace pelmora {

namespace {

// The 8-bit labels of the entries, each up to its zero byte.
std::vector<std::string_view> BytesOf(const IconLayout& layout) {
  std::vector<std::string_view> labels;
  labels.reserve(layout.entries.size());
  for (const IconEntry& entry : layout.entries) {
    labels.push_back(LabelText(entry));
  }
  return labels;
}

// The UTF-16 labels, where the slot holds them for every entry; none otherwise.
std::vector<std::u16string_view> Utf16Of(const IconLayout& layout) {
  std::vector<std::u16string_view> labels;
  if (layout.hasUtf16Labels) {
    labels.reserve(layout.entries.size());
    for (const IconEntry& entry : layout.entries) {
      labels.push_back(entry.utf16Label);
    }
  }
  return labels;
}

}  // namespace

template <typename Text>
SavedLabels::Chains<Text>::Chains(const std::vector<Text>& labels) : next_(labels.size(), -1) {
  first_.reserve(labels.size());
  // From the last entry to the first, so that each chain starts at its label's first
  // entry in file order.
  for (std::size_t j = labels.size(); j-- > 0;) {
    const auto index = static_cast<std::int32_t>(j);
    if (const auto [found, added] = first_.try_emplace(labels[j], index); !added) {
      next_[j] = found->second;
      found->second = index;
    }
  }
}

template <typename Text>
std::int32_t SavedLabels::Chains<Text>::Take(Text label) {
  const auto found = first_.find(label);
  if (found == first_.end()) {
    return -1;
  }
  const std::int32_t partner = found->second;
  if (partner >= 0) {
    found->second = next_[static_cast<std::size_t>(partner)];
  }
  return partner;
}

SavedLabels::SavedLabels(const IconLayout& layout)
    : byBytes_(BytesOf(layout)), byUtf16_(Utf16Of(layout)), hasUtf16_(layout.hasUtf16Labels) {}

std::int32_t SavedLabels::TakePartnerOf(std::string_view bytes, const std::u16string* utf16) {
  // Two names that the code page spells alike ("??メモ" for both "🍣メモ" and "🍜メモ")
  // differ only in UTF-16.
  if (hasUtf16_ && utf16 != nullptr) {
    return byUtf16_.Take(*utf16);
  }
  return byBytes_.Take(bytes);
}

}  // namespace pelmora
