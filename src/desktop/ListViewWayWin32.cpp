#include "desktop/ListViewWayWin32.h"

#include <commctrl.h>

#include "desktop/ListViewRequestsWin32.h"

namespace pelmora {

std::unique_ptr<ListViewWay> ListViewWayTo(HWND window) {
  if (window == nullptr) {
    return nullptr;
  }
  return std::make_unique<ListViewWay>(TargetOf(window));
}

DesktopAnswer<std::int64_t> ListViewWay::GetIconCount() { return pelmora::GetIconCount(target_.window); }

DesktopAnswer<bool> ListViewWay::ArrangesAutomatically() {
  // The style lives with the window itself: reading it sends the shell nothing.
  return {Reply::Done, (::GetWindowLongPtrA(target_.window, GWL_STYLE) & LVS_AUTOARRANGE) != 0};
}

bool ListViewWay::OpenPositionBuffer() {
  position_ = ExchangeBuffer(target_, kPositionBufferSize);
  return position_.Usable();
}

DesktopAnswer<IconPoint> ListViewWay::GetIconPosition(int index) {
  const Reply reply = position_.GetIconPosition(index);
  if (reply != Reply::Done) {
    return {reply, {}};
  }
  return {Reply::Done, ReadPoint(position_.Local())};
}

void ListViewWay::ClosePositionBuffer() { position_.Close(); }

bool ListViewWay::OpenLabelBuffer() {
  // The UTF-16 answer needs two bytes a character; the 8-bit requests of the mapping way
  // keep the buffer they always had.
  label_ = ExchangeBuffer(target_, target_.way == ExchangeWay::ProcessMemory ? kNameBufferSize : kLabelBufferSize);
  if (!label_.Usable()) {
    return false;
  }
  // The mapping way fills the record at every request itself.
  if (label_.Way() == ExchangeWay::ProcessMemory) {
    label_.PrepareLabelRecord();
  }
  return true;
}

DesktopAnswer<std::string> ListViewWay::GetIconLabel(int index) {
  return label_.GetIconLabel(index, kLabelTextCapacity);
}

DesktopAnswer<IconLabel> ListViewWay::GetIconLabelAndName(int index) {
  if (label_.Way() == ExchangeWay::ProcessMemory) {
    return label_.GetIconName(index);
  }
  return DesktopIcons::GetIconLabelAndName(index);
}

void ListViewWay::CloseLabelBuffer() { label_.Close(); }

Reply ListViewWay::MoveIcons(std::span<const IconMove> moves) {
  for (const IconMove& move : moves) {
    // A refused move does not stop the others; a shell that does not answer is sent
    // nothing more.
    if (SetIconPosition(move.index, move.x, move.y) == Reply::NoAnswer) {
      return Reply::NoAnswer;
    }
  }
  return Reply::Done;
}

Reply ListViewWay::SetIconPosition(int index, std::int32_t x, std::int32_t y) {
  return pelmora::SetIconPosition(target_.window, index, x, y);
}

}  // namespace pelmora
