#pragma once

// The program's desktop: the shell's list view, reached across the process boundary.
// The program sets one at start-up with SetDesktop.

#include <windows.h>

#include "desktop/DesktopAccess.h"
#include "desktop/ListViewAccess.h"

class Win32Desktop final : public DesktopAccess {
 public:
  bool LocateDesktopListView() override;
  DesktopAnswer<std::int64_t> GetIconCount() override;
  bool ArrangesAutomatically() override;

  bool OpenPositionBuffer() override;
  DesktopAnswer<IconPoint> GetIconPosition(int index) override;
  void ClosePositionBuffer() override;

  // On the process-memory way, also prepares the record fields that stay the same for
  // every request of the loop.
  bool OpenLabelBuffer() override;
  DesktopAnswer<std::string> GetIconLabel(int index) override;
  void CloseLabelBuffer() override;

  Reply SetIconPosition(int index, std::int32_t x, std::int32_t y) override;

  // What the last locate found (null: no list view), and the open buffers, for tests.
  HWND ListView() const { return window_; }
  const ExchangeBuffer& PositionBuffer() const { return position_; }
  const ExchangeBuffer& LabelBuffer() const { return label_; }

 private:
  // Not owned: the shell's window.
  HWND window_ = nullptr;
  ExchangeBuffer position_;
  ExchangeBuffer label_;
};
