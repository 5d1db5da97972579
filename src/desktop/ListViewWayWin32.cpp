#include "desktop/ListViewWayWin32.h"

#include <commctrl.h>

#include "desktop/ItemRecord.h"

namespace pelmora {

std::unique_ptr<ListViewWay> ListViewWayTo(HWND window, std::int32_t platformId, const CodePage& codePage) {
  if (window == nullptr) {
    return nullptr;
  }
  return std::make_unique<ListViewWay>(TargetOf(window, SystemExchangeWay(platformId)), codePage);
}

DesktopAnswer<std::int64_t> ListViewWay::GetIconCount() { return pelmora::GetIconCount(target_.window); }

DesktopAnswer<bool> ListViewWay::ArrangesAutomatically() {
  // The style lives with the window itself: reading it sends the shell nothing.
  return {Reply::Done, (::GetWindowLongPtrA(target_.window, GWL_STYLE) & LVS_AUTOARRANGE) != 0};
}

OpenIconBuffer::OpenIconBuffer(ListViewWay& way, IconBuffer which)
    : way_(way), which_(which), usable_(way.MakeBuffer(which)) {}

OpenIconBuffer::~OpenIconBuffer() { way_.ReleaseBuffer(which_); }

Reply ListViewWay::InItemLoop(ItemLoop loop, bool anyItems, const std::function<Reply()>& body) {
  const OpenIconBuffer buffer = OpenBuffer(loop == ItemLoop::Positions ? IconBuffer::Positions : IconBuffer::Labels);
  if (!buffer.Usable() && anyItems) {
    return Reply::Unreadable;
  }
  return body();
}

bool ListViewWay::MakeBuffer(IconBuffer which) {
  if (which == IconBuffer::Positions) {
    position_ = OpenRequestBuffer(target_, kPositionBufferSize);
    return position_.shared->Usable();
  }
  // The UTF-16 answer needs two bytes a character; a list view that answers in 8 bits
  // only keeps the buffer it always had.
  label_ = OpenRequestBuffer(target_, target_.answersInUtf16 ? kNameBufferSize : kLabelBufferSize);
  return label_.shared->Usable();
}

void ListViewWay::ReleaseBuffer(IconBuffer which) { (which == IconBuffer::Positions ? position_ : label_) = {}; }

DesktopAnswer<IconPoint> ListViewWay::GetIconPosition(int index) {
  return pelmora::GetIconPosition(target_.window, position_, index);
}

DesktopAnswer<std::string> ListViewWay::GetIconLabel(int index) {
  return pelmora::GetIconLabel(target_, label_, index);
}

DesktopAnswer<IconLabel> ListViewWay::GetIconLabelAndName(int index) {
  if (target_.answersInUtf16) {
    return GetIconName(target_, label_, index, codePage_);
  }
  return DesktopIcons::GetIconLabelAndName(index);
}

Reply ListViewWay::MoveIcons(std::span<const IconMove> moves) {
  for (const IconMove& move : moves) {
    // A refused move does not stop the others; a shell that does not answer is sent
    // nothing more.
    if (pelmora::SetIconPosition(target_.window, move.index, move.x, move.y) == Reply::NoAnswer) {
      return Reply::NoAnswer;
    }
  }
  return Reply::Done;
}

}  // namespace pelmora
