#include "desktop/DesktopAccess.h"

#include <algorithm>
#include <utility>

namespace pelmora {

DesktopAnswer<IconLabel> DesktopIcons::GetIconLabelAndName(int index) {
  DesktopAnswer<std::string> label = GetIconLabel(index);
  return {label.reply, {std::move(label.value), std::nullopt}};
}

MoveBatch::MoveBatch(DesktopIcons& way) : way_(way), perRequest_(std::max<std::size_t>(1, way.MovesPerRequest())) {}

Reply MoveBatch::Add(IconMove move) {
  moves_.push_back(move);
  return moves_.size() == perRequest_ ? Send() : Reply::Done;
}

Reply MoveBatch::Send() {
  if (moves_.empty()) {
    return Reply::Done;
  }
  const Reply reply = way_.MoveIcons(moves_);
  ++requests_;
  moves_.clear();
  return reply;
}

}  // namespace pelmora
