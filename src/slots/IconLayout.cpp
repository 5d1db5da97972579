#include "slots/IconLayout.h"

#include <algorithm>
#include <cstddef>

IconLayout CurrentLayout;

void ClearLayout() {
  // Swapping with a fresh list gives the memory back; clear() would keep the capacity.
  IconLayout empty;
  std::swap(CurrentLayout, empty);
}

std::string_view LabelText(const IconEntry& entry) {
  // A damaged file may store a length that disagrees with the bytes kept, so only bytes
  // that are both counted and present belong to the label.
  const std::size_t stored = std::min<std::size_t>(entry.labelLength, entry.label.size());
  const auto end = entry.label.begin() + static_cast<std::ptrdiff_t>(stored);
  const auto zero = std::find(entry.label.begin(), end, '\0');
  return {entry.label.data(), static_cast<std::size_t>(zero - entry.label.begin())};
}
