#include "desktop/DesktopAccess.h"

#include <utility>

namespace pelmora {

OpenIconBuffer::OpenIconBuffer(DesktopIcons& desktop, IconBuffer which)
    : desktop_(&desktop), which_(which), usable_(desktop.MakeBuffer(which)) {}

OpenIconBuffer::OpenIconBuffer(OpenIconBuffer&& other) noexcept
    : desktop_(std::exchange(other.desktop_, nullptr)), which_(other.which_), usable_(other.usable_) {}

OpenIconBuffer::~OpenIconBuffer() {
  if (desktop_ != nullptr) {
    desktop_->ReleaseBuffer(which_);
  }
}

DesktopAnswer<IconLabel> DesktopIcons::GetIconLabelAndName(int index) {
  DesktopAnswer<std::string> label = GetIconLabel(index);
  return {label.reply, {std::move(label.value), std::nullopt}};
}

}  // namespace pelmora
