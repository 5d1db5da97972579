#include "slots/IconLayout.h"

#include <utility>

#include "platform/Bytes.h"

namespace pelmora {

void ClearLayout(IconLayout& layout) {
  // Swapping with a fresh list gives the memory back; clear() would keep the capacity.
  IconLayout empty;
  std::swap(layout, empty);
}

std::string_view LabelText(const IconEntry& entry) {
  return TextBeforeZero(std::string_view(entry.label.data(), entry.label.size()));
}

}  // namespace pelmora
