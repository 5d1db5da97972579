/*
 * Answers desktop requests by passing a stored window and two exchange buffers to free functions.
 * Locating comes first, because the later calls use the window it stored. Each buffer is opened
 * before the per-icon requests that use it and closed after them; positions and labels have
 * separate buffers.
 */
#include "desktop/Win32Desktop.h"

#include <commctrl.h>

bool Win32Desktop::LocateDesktopListView() {
  // The leading :: selects the free function; without it the name would mean this method.
  window_ = ::LocateDesktopListView();
  return window_ != nullptr;
}

DesktopAnswer<std::int64_t> Win32Desktop::GetIconCount() { return ::GetIconCount(window_); }

bool Win32Desktop::ArrangesAutomatically() {
  // The style lives with the window itself: reading it sends the shell nothing.
  return window_ != nullptr && (::GetWindowLongPtrA(window_, GWL_STYLE) & LVS_AUTOARRANGE) != 0;
}

bool Win32Desktop::OpenPositionBuffer() {
  position_ = OpenExchangeBuffer(window_, kPositionBufferSize);
  return position_.Usable();
}

DesktopAnswer<IconPoint> Win32Desktop::GetIconPosition(int index) {
  const Reply reply = ::GetIconPosition(window_, position_, index);
  if (reply != Reply::Done) {
    return {reply, {}};
  }
  // The local bytes are read as a point only after Done; any other reply carries a zero point.
  return {Reply::Done, ReadPoint(position_.Local())};
}

void Win32Desktop::ClosePositionBuffer() { CloseExchangeBuffer(position_); }

bool Win32Desktop::OpenLabelBuffer() {
  label_ = OpenExchangeBuffer(window_, kLabelBufferSize);
  if (!label_.Usable()) {
    return false;
  }
  // The mapping way fills the record at every request itself.
  if (label_.Way() == ExchangeWay::ProcessMemory) {
    // Done once per opening, so GetIconLabel relies on this buffer having been opened here.
    PrepareLabelRecord(label_);
  }
  return true;
}

DesktopAnswer<std::string> Win32Desktop::GetIconLabel(int index) {
  return ::GetIconLabel(window_, label_, index, kLabelTextCapacity);
}

void Win32Desktop::CloseLabelBuffer() { CloseExchangeBuffer(label_); }

Reply Win32Desktop::SetIconPosition(int index, std::int32_t x, std::int32_t y) {
  return ::SetIconPosition(window_, index, x, y);
}
