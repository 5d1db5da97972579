#include "desktop/ListViewWayWin32.h"

#include <commctrl.h>

#include "desktop/ItemRecord.h"

namespace pelmora {

std::unique_ptr<ListViewWay> ListViewWayTo(HWND window, std::int32_t platformId) {
  if (window == nullptr) {
    return nullptr;
  }
  return std::make_unique<ListViewWay>(TargetOf(window, SystemExchangeWay(platformId)));
}

DesktopAnswer<std::int64_t> ListViewWay::GetIconCount() { return pelmora::GetIconCount(target_.window); }

DesktopAnswer<bool> ListViewWay::ArrangesAutomatically() {
  // The style lives with the window itself: reading it sends the shell nothing.
  return {Reply::Done, (::GetWindowLongPtrA(target_.window, GWL_STYLE) & LVS_AUTOARRANGE) != 0};
}

bool ListViewWay::OpenPositionBuffer() {
  position_ = OpenRequestBuffer(target_, kPositionBufferSize);
  return position_.shared->Usable();
}

DesktopAnswer<IconPoint> ListViewWay::GetIconPosition(int index) {
  return pelmora::GetIconPosition(target_.window, position_, index);
}

void ListViewWay::ClosePositionBuffer() { position_ = {}; }

bool ListViewWay::OpenLabelBuffer() {
  // The UTF-16 answer needs two bytes a character; a list view that answers in 8 bits
  // only keeps the buffer it always had.
  label_ = OpenRequestBuffer(target_, target_.answersInUtf16 ? kNameBufferSize : kLabelBufferSize);
  return label_.shared->Usable();
}

DesktopAnswer<std::string> ListViewWay::GetIconLabel(int index) {
  return pelmora::GetIconLabel(target_, label_, index);
}

DesktopAnswer<IconLabel> ListViewWay::GetIconLabelAndName(int index) {
  if (target_.answersInUtf16) {
    return GetIconName(target_, label_, index);
  }
  return DesktopIcons::GetIconLabelAndName(index);
}

void ListViewWay::CloseLabelBuffer() { label_ = {}; }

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
