#include "slots/IconLayout.h"

#include <algorithm>
#include <cstddef>

#include "platform/Bytes.h"

namespace pelmora {

void ClearLayout(IconLayout& layout) {
  // Swapping with a fresh list gives the memory back; clear() would keep the capacity.
  IconLayout empty;
  std::swap(layout, empty);
}

std::string_view LabelText(const IconEntry& entry) {
  // A damaged file may store a length that disagrees with the bytes kept, so only bytes
  // that are both counted and present belong to the label.
  const std::size_t stored = std::min<std::size_t>(entry.labelLength, entry.label.size());
  return TextBeforeZero(std::string_view(entry.label.data(), stored));
}

}  // namespace pelmora
