#pragma once

// The program's desktop: the shell's list view, reached across the process boundary.
// The program sets one at start-up with SetDesktop.

#include <windows.h>

#include <memory>

#include "desktop/DesktopAccess.h"
#include "desktop/ListViewAccessWin32.h"

namespace pelmora {

// The list view that a locate found: its window, process, way and record layout travel
// together, and its buffers are opened for exactly that target.
class Win32DesktopListView final : public DesktopListView {
 public:
  explicit Win32DesktopListView(const ListViewTarget& target) : target_(target) {}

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

  // The located list view and the open buffers, for tests.
  const ListViewTarget& Target() const { return target_; }
  HWND Window() const { return target_.window; }
  const ExchangeBuffer& PositionBuffer() const { return position_; }
  const ExchangeBuffer& LabelBuffer() const { return label_; }

 private:
  ListViewTarget target_;
  ExchangeBuffer position_;
  ExchangeBuffer label_;
};

class Win32Desktop final : public DesktopAccess {
 public:
  std::unique_ptr<DesktopListView> LocateDesktopListView() override { return Locate(); }

  // The same search, with the Win32 side of what it found (null: no list view).
  static std::unique_ptr<Win32DesktopListView> Locate();
};

}  // namespace pelmora
