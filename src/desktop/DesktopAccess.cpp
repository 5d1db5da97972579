#include "desktop/DesktopAccess.h"

#include <utility>

namespace pelmora {

DesktopAnswer<IconLabel> DesktopIcons::GetIconLabelAndName(int index) {
  DesktopAnswer<std::string> label = GetIconLabel(index);
  return {label.reply, {std::move(label.value), std::nullopt}};
}

}  // namespace pelmora
