#pragma once

// The list-view way to the desktop's icons: window messages to the shell's list view,
// with the records they pass by address in an ExchangeBuffer. What every Windows
// understands; on Windows 10 and 11 the shell forgets the moves made this way at its next
// refresh of the desktop. Win32 only.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "desktop/DesktopAccess.h"
#include "desktop/ListViewRequestsWin32.h"
#include "desktop/ListViewTargetWin32.h"
#include "platform/Services.h"

namespace pelmora {

class ListViewWay;

// Which of the list view's two buffers: the position loop's or the label loop's.
enum class IconBuffer { Positions, Labels };

// One loop's buffer, open for as long as this owner lives: made when the owner is, given
// back when it ends, however the loop ends, also when it could not be made.
class [[nodiscard]] OpenIconBuffer {
 public:
  OpenIconBuffer(ListViewWay& way, IconBuffer which);
  OpenIconBuffer(const OpenIconBuffer&) = delete;
  OpenIconBuffer& operator=(const OpenIconBuffer&) = delete;
  ~OpenIconBuffer();

  // Whether the buffer was made; without it the loop's requests are refused unsent.
  bool Usable() const { return usable_; }

 private:
  ListViewWay& way_;
  IconBuffer which_;
  bool usable_;
};

// The list view that a locate found: its window, process, record layout and way of
// sharing memory travel together, and its buffers are opened for exactly that target.
// Names given in UTF-16 become labels in codePage, the system code page.
class ListViewWay final : public DesktopIcons {
 public:
  ListViewWay(const ListViewTarget& target, const CodePage& codePage) : target_(target), codePage_(codePage) {}

  DesktopAnswer<std::int64_t> GetIconCount() override;
  // The list view's style (LVS_AUTOARRANGE): a plain question about the window, which the
  // shell's thread does not answer.
  DesktopAnswer<bool> ArrangesAutomatically() override;

  DesktopAnswer<IconPoint> GetIconPosition(int index) override;
  DesktopAnswer<std::string> GetIconLabel(int index) override;
  // Where the list view answers in UTF-16 (the NT family's), the name in UTF-16
  // (LVM_GETITEMW), and the 8-bit label made from it as LVM_GETITEMA would give it;
  // otherwise (the Windows 95 family's) GetIconLabel's bytes alone.
  DesktopAnswer<IconLabel> GetIconLabelAndName(int index) override;

  // One request per move.
  Reply MoveIcons(std::span<const IconMove> moves) override;

  // The loop's buffer held while body runs.
  Reply InItemLoop(ItemLoop loop, bool anyItems, const std::function<Reply()>& body) override;
  // Opens the buffer that the position loop (GetIconPosition) or the label loop
  // (GetIconLabel, GetIconLabelAndName) goes through, until the owner ends.
  OpenIconBuffer OpenBuffer(IconBuffer which) { return OpenIconBuffer(*this, which); }

  const ListViewTarget& TargetForTesting() const { return target_; }
  HWND WindowForTesting() const { return target_.window; }
  const RequestBuffer& PositionBufferForTesting() const { return position_; }
  const RequestBuffer& LabelBufferForTesting() const { return label_; }

 private:
  friend class OpenIconBuffer;
  // The label buffer, where the list view answers in UTF-16 too, is large enough for a
  // UTF-16 answer.
  bool MakeBuffer(IconBuffer which);
  void ReleaseBuffer(IconBuffer which);

  ListViewTarget target_;
  const CodePage& codePage_;
  RequestBuffer position_;
  RequestBuffer label_;
};

// The list-view way to a list view that a search on the platform with that id found;
// null for no window.
std::unique_ptr<ListViewWay> ListViewWayTo(HWND window, std::int32_t platformId, const CodePage& codePage);

}  // namespace pelmora
