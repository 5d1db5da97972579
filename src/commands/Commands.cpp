#include "commands/Commands.h"
#include "commands/LabelPairing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/DesktopAccess.h"
#include "slots/IconLayout.h"
#include "platform/Services.h"
#include "slots/SlotFile.h"
#include "slots/SlotListing.h"

namespace {

// Runs an action when the scope ends, however it ends.
template <typename Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action action_;
};

constexpr std::string_view kUnreadableDesktopText =
    "\u30c7\u30b9\u30af\u30c8\u30c3\u30d7\u306e\u30a2\u30a4\u30b3\u30f3\u3092"
    "\u8aad\u307f\u53d6\u308c\u307e\u305b\u3093";  // デスクトップのアイコンを読み取れません
constexpr std::string_view kErrorCaption = "\u30a8\u30e9\u30fc";  // エラー
// アイコンの自動整列がオンのため、配置を戻せません
constexpr std::string_view kAutoArrangeText =
    "\u30a2\u30a4\u30b3\u30f3\u306e\u81ea\u52d5\u6574\u5217\u304c\u30aa\u30f3\u306e"
    "\u305f\u3081\u3001\u914d\u7f6e\u3092\u623b\u305b\u307e\u305b\u3093";

// A label entry holds its bytes and the zero byte after them, and its length has to fit
// in 16 bits with that zero byte.
constexpr std::size_t kMaxLabelBytes = 0xFFFE;

// The list view's item count as the commands use it: only its low 16 bits.
std::uint16_t ItemCount(std::int64_t reported) {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(reported) & 0xFFFFu);
}

// The label as the list view gave it: the bytes before its first zero byte.
std::string_view LabelBytes(const std::string& delivered) {
  const std::string_view bytes(delivered);
  return bytes.substr(0, std::min(bytes.find('\0'), kMaxLabelBytes));
}

// Reads every item's position through the position buffer. False when the buffer could
// not be opened, so that no position was read.
bool ReadPositions(DesktopAccess& desktop) {
  const bool opened = desktop.OpenPositionBuffer();
  const ScopeExit close([&desktop] { desktop.ClosePositionBuffer(); });
  if (!opened) {
    return false;
  }
  for (std::uint16_t i = 0; i < CurrentLayout.count; ++i) {
    const IconPoint point = desktop.GetIconPosition(i);
    IconEntry& entry = CurrentLayout.entries[i];
    entry.x = point.x;
    entry.y = point.y;
  }
  return true;
}

// Reads every item's label through the label buffer into its entry, zero byte included.
// False when the buffer could not be opened, so that no label was read.
bool ReadLabels(DesktopAccess& desktop) {
  const bool opened = desktop.OpenLabelBuffer();
  const ScopeExit close([&desktop] { desktop.CloseLabelBuffer(); });
  if (!opened) {
    return false;
  }
  for (std::uint16_t i = 0; i < CurrentLayout.count; ++i) {
    // The next request reuses the buffer, so the label is copied out at once.
    const std::string delivered = desktop.GetIconLabel(i);
    const std::string_view text = LabelBytes(delivered);
    IconEntry& entry = CurrentLayout.entries[i];
    entry.labelLength = static_cast<std::uint16_t>(text.size() + 1);
    entry.label.assign(text.begin(), text.end());
    entry.label.push_back('\0');
  }
  return true;
}

// Pairs every desktop item with the first saved entry of its label (-1: no partner).
// Every item stays without a partner when the label buffer could not be opened, since
// the labels it would give are not the items' labels.
std::vector<std::int32_t> PairItems(DesktopAccess& desktop, std::uint16_t itemCount) {
  std::vector<std::int32_t> labelMap(itemCount, -1);
  const bool opened = desktop.OpenLabelBuffer();
  const ScopeExit close([&desktop] { desktop.CloseLabelBuffer(); });
  if (!opened) {
    return labelMap;
  }
  const SavedLabels saved(CurrentLayout);
  for (std::uint16_t i = 0; i < itemCount; ++i) {
    const std::string delivered = desktop.GetIconLabel(i);
    labelMap[i] = saved.FirstWith(LabelBytes(delivered));
  }
  return labelMap;
}

}  // namespace

SavedLabels::SavedLabels(const IconLayout& layout) {
  // Only entries that are there are searched, whatever count a damaged file promised.
  const std::size_t saved = std::min<std::size_t>(layout.count, layout.entries.size());
  labels_.reserve(saved);
  for (std::size_t j = 0; j < saved; ++j) {
    labels_.push_back(LabelText(layout.entries[j]));
  }
}

std::int32_t SavedLabels::FirstWith(std::string_view text) const {
  // Texts of different lengths differ without a byte being read.
  for (std::size_t j = 0; j < labels_.size(); ++j) {
    if (labels_[j] == text) {
      return static_cast<std::int32_t>(j);
    }
  }
  return -1;
}

void SaveLayout(int slotIndex) {
  // The layout is empty again when the command ends, even when a step throws.
  const ScopeExit release([] { ClearLayout(); });
  DesktopAccess& desktop = Desktop();
  desktop.LocateDesktopListView();
  CurrentLayout.count = ItemCount(desktop.GetIconCount());
  CurrentLayout.entries.resize(CurrentLayout.count);

  // With no list view there is nothing to read and both buffers are only opened and
  // closed: a slot without icons is what the desktop holds. But items that are there and
  // could not be read must not replace the icons the slot holds.
  const bool noItems = CurrentLayout.count == 0;
  const bool positionsRead = ReadPositions(desktop);
  const bool labelsRead = (positionsRead || noItems) && ReadLabels(desktop);
  if (noItems || (positionsRead && labelsRead)) {
    WriteSlotFile(slotIndex);
    ClearLayout();
  } else {
    ClearLayout();
    User().ShowMessage(kUnreadableDesktopText, kErrorCaption, MessageButtons::Ok);
  }
  RefreshSlotList();
}

void RestoreLayout(int slotIndex) {
  // The layout is empty again when the command ends, even when a step throws.
  const ScopeExit release([] { ClearLayout(); });
  ReadSlotFile(slotIndex);
  DesktopAccess& desktop = Desktop();
  desktop.LocateDesktopListView();
  const std::uint16_t itemCount = ItemCount(desktop.GetIconCount());
  // A list view that arranges its icons itself puts every moved icon straight back: the
  // load would only make the desktop flicker. It is asked before any label request or
  // move, so that such a desktop is sent nothing more, and the user learns why.
  if (desktop.ArrangesAutomatically()) {
    User().ShowMessage(kAutoArrangeText, kErrorCaption, MessageButtons::Ok);
    return;
  }
  const std::vector<std::int32_t> labelMap = PairItems(desktop, itemCount);

  // Every paired item goes to the left of the screen first, then to its saved place;
  // the screen may change size meanwhile, so its width is asked for at every move.
  for (std::uint16_t i = 0; i < itemCount; ++i) {
    if (labelMap[i] >= 0) {
      const IconEntry& entry = CurrentLayout.entries[static_cast<std::size_t>(labelMap[i])];
      desktop.SetIconPosition(i, -User().GetScreenSize().width, entry.y);
    }
  }
  for (std::uint16_t i = 0; i < itemCount; ++i) {
    if (labelMap[i] >= 0) {
      const IconEntry& entry = CurrentLayout.entries[static_cast<std::size_t>(labelMap[i])];
      desktop.SetIconPosition(i, entry.x, entry.y);
    }
  }
  ClearLayout();
}
