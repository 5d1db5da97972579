/*
 * Serves the desktop's requests through one located list view. Positions and labels each cross
 * through a buffer of their own, which must be opened before its loop's requests and closed after
 * them. The count, the arrangement and the moves need just the window, so they work without an
 * open buffer.
 */
#include "desktop/DesktopWin32.h"

#include <commctrl.h>

namespace pelmora {

std::unique_ptr<Win32DesktopListView> Win32Desktop::Locate() {
  HWND window = pelmora::LocateDesktopListView();
  if (window == nullptr) {
    return nullptr;
  }
  return std::make_unique<Win32DesktopListView>(TargetOf(window));
}

DesktopAnswer<std::int64_t> Win32DesktopListView::GetIconCount() { return pelmora::GetIconCount(target_.window); }

bool Win32DesktopListView::ArrangesAutomatically() {
  // The style lives with the window itself: reading it sends the shell nothing.
  return (::GetWindowLongPtrA(target_.window, GWL_STYLE) & LVS_AUTOARRANGE) != 0;
}

bool Win32DesktopListView::OpenPositionBuffer() {
  position_ = ExchangeBuffer(target_, kPositionBufferSize);
  return position_.Usable();
}

DesktopAnswer<IconPoint> Win32DesktopListView::GetIconPosition(int index) {
  const Reply reply = position_.GetIconPosition(index);
  if (reply != Reply::Done) {
    return {reply, {}};
  }
  // After Done the local side holds the point on either way: the mapped view itself, or the bytes
  // copied back.
  return {Reply::Done, ReadPoint(position_.Local())};
}

void Win32DesktopListView::ClosePositionBuffer() { position_.Close(); }

bool Win32DesktopListView::OpenLabelBuffer() {
  label_ = ExchangeBuffer(target_, kLabelBufferSize);
  if (!label_.Usable()) {
    return false;
  }
  // The mapping way fills the record at every request itself.
  if (label_.Way() == ExchangeWay::ProcessMemory) {
    label_.PrepareLabelRecord();
  }
  return true;
}

DesktopAnswer<std::string> Win32DesktopListView::GetIconLabel(int index) {
  // The same capacity that PrepareLabelRecord wrote into the record; the two must agree.
  return label_.GetIconLabel(index, kLabelTextCapacity);
}

// A closed buffer is no longer usable, so later label requests are refused until it is opened
// again.
void Win32DesktopListView::CloseLabelBuffer() { label_.Close(); }

Reply Win32DesktopListView::SetIconPosition(int index, std::int32_t x, std::int32_t y) {
  return pelmora::SetIconPosition(target_.window, index, x, y);
}

}  // namespace pelmora
