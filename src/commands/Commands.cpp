#include "commands/Commands.h"
#include "commands/LabelPairing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/Messages.h"
#include "desktop/DesktopAccess.h"
#include "desktop/ItemRecord.h"
#include "platform/Bytes.h"
#include "platform/ScopeExit.h"
#include "platform/Services.h"
#include "slots/IconLayout.h"
#include "slots/SlotFile.h"
#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"

namespace pelmora {

namespace {

// Marks a command as running for as long as it lives; Started is false for a command
// that would have begun inside another.
class RunningCommand {
 public:
  explicit RunningCommand(bool& running) : running_(running), started_(!running) { running = true; }
  ~RunningCommand() {
    if (started_) {
      running_ = false;
    }
  }
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;
  bool Started() const { return started_; }

 private:
  bool& running_;
  bool started_;
};

// A label entry holds its bytes and the zero byte after them, and its length has to fit
// in 16 bits with that zero byte.
constexpr std::size_t kMaxLabelBytes = 0xFFFE;

// How far a command's step got with the desktop.
enum class DesktopOutcome {
  // Everything that was asked for was read or done.
  Done,
  // No list view was found, or a buffer could not be made: nothing can be read.
  Unreadable,
  // The list view stopped answering; nothing more was sent to it.
  NoAnswer,
  // The list view arranges its icons itself, so it would undo every move.
  ArrangesItself,
  // The way taken to the desktop cannot serve the command; nothing was changed.
  Unsupported,
};

// What a reply that was not Done ends a loop with.
DesktopOutcome EndedBy(Reply reply) {
  return reply == Reply::Unsupported ? DesktopOutcome::Unsupported : DesktopOutcome::NoAnswer;
}

// Tells the user why a command could not do its work with the desktop.
void TellAbout(UserServices& user, DesktopOutcome failure) {
  Failure told = Failure::DesktopUnreadable;
  if (failure == DesktopOutcome::NoAnswer) {
    told = Failure::DesktopNotAnswering;
  } else if (failure == DesktopOutcome::ArrangesItself) {
    told = Failure::DesktopArrangesItself;
  }
  Tell(user, told);
}

// Tells the user what went wrong in writing a slot: the folder first, then the file.
void TellAbout(UserServices& user, const SlotWrite& outcome) {
  if (!outcome.dataFolderThere) {
    Tell(user, Failure::DataFolderNotMade);
  }
  if (!outcome.written) {
    Tell(user, Failure::SlotNotWritten);
  }
}

// Tells the user what went wrong in reading a slot; a missing file is an empty slot.
void TellAbout(UserServices& user, SlotRead outcome) {
  switch (outcome) {
    case SlotRead::NotOpened:
    case SlotRead::Damaged:
      Tell(user, Failure::SlotNotRead);
      return;
    case SlotRead::HeaderWrong:
      Tell(user, Failure::SlotHeaderWrong);
      return;
    case SlotRead::Missing:
    case SlotRead::Read:
      return;
  }
}

// The list view's item count as the commands use it: only its low 16 bits.
std::uint16_t ItemCount(std::int64_t reported) {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(reported) & 0xFFFFu);
}

// The label as the list view gave it: the bytes before its first zero byte, no more than
// an entry holds.
std::string_view LabelBytes(const std::string& delivered) {
  return TextBeforeZero(delivered).substr(0, kMaxLabelBytes);
}

// Reads every item's position through the position buffer. An item that the list view
// no longer has is marked as missing, so that it does not keep whatever the buffer held
// before.
DesktopOutcome ReadPositions(DesktopIcons& desktop, IconLayout& layout, std::vector<bool>& missing) {
  const bool opened = desktop.OpenPositionBuffer();
  const ScopeExit close([&desktop] { desktop.ClosePositionBuffer(); });
  if (!opened) {
    return DesktopOutcome::Unreadable;
  }
  for (std::uint16_t i = 0; i < layout.count; ++i) {
    const DesktopAnswer<IconPoint> answer = desktop.GetIconPosition(i);
    if (answer.reply == Reply::NoAnswer || answer.reply == Reply::Unsupported) {
      return EndedBy(answer.reply);
    }
    if (answer.reply == Reply::Refused) {
      missing[i] = true;
      continue;
    }
    IconEntry& entry = layout.entries[i];
    entry.x = answer.value.x;
    entry.y = answer.value.y;
  }
  return DesktopOutcome::Done;
}

// Reads every item's label through the label buffer into its entry, zero byte included;
// items that the list view no longer has are marked as missing.
DesktopOutcome ReadLabels(DesktopIcons& desktop, IconLayout& layout, std::vector<bool>& missing) {
  const bool opened = desktop.OpenLabelBuffer();
  const ScopeExit close([&desktop] { desktop.CloseLabelBuffer(); });
  if (!opened) {
    return DesktopOutcome::Unreadable;
  }
  bool allUtf16 = true;
  for (std::uint16_t i = 0; i < layout.count; ++i) {
    // The next request reuses the buffer, so the label is copied out at once.
    DesktopAnswer<IconLabel> answer = desktop.GetIconLabelAndName(i);
    if (answer.reply == Reply::NoAnswer || answer.reply == Reply::Unsupported) {
      return EndedBy(answer.reply);
    }
    if (answer.reply == Reply::Refused) {
      missing[i] = true;
      continue;
    }
    const std::string_view text = LabelBytes(answer.value.bytes);
    IconEntry& entry = layout.entries[i];
    entry.labelLength = static_cast<std::uint16_t>(text.size() + 1);
    entry.label.assign(text.begin(), text.end());
    entry.label.push_back('\0');
    if (answer.value.utf16) {
      entry.utf16Label = std::move(*answer.value.utf16);
    } else {
      allUtf16 = false;
    }
  }
  // A way gives UTF-16 names for all its items or for none; the slot can use them only
  // when every entry has one.
  layout.hasUtf16Labels = allUtf16;
  return DesktopOutcome::Done;
}

// Leaves out the entries of items that went away while the desktop was read; the others
// keep their item order.
void DropMissing(IconLayout& layout, const std::vector<bool>& missing) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < layout.entries.size(); ++i) {
    if (!missing[i]) {
      if (kept != i) {
        layout.entries[kept] = std::move(layout.entries[i]);
      }
      ++kept;
    }
  }
  layout.entries.resize(kept);
  layout.count = static_cast<std::uint16_t>(kept);
}

// The desktop that a command talks to, on the way it takes, and its item count once
// both are had.
struct CountedDesktop {
  DesktopOutcome read = DesktopOutcome::Unreadable;
  std::unique_ptr<DesktopIcons> listView;
  std::uint16_t itemCount = 0;
};

// Asks a desktop that a locate found for its item count.
CountedDesktop Count(std::unique_ptr<DesktopIcons> listView) {
  CountedDesktop found;
  found.listView = std::move(listView);
  if (!found.listView) {
    return found;
  }
  const DesktopAnswer<std::int64_t> count = found.listView->GetIconCount();
  if (count.reply != Reply::Done) {
    found.read = EndedBy(count.reply);
    return found;
  }
  found.read = DesktopOutcome::Done;
  found.itemCount = ItemCount(count.value);
  return found;
}

// Runs a command's work with the desktop on the way the locate chose and, when that way
// cannot serve it (before anything was changed), once more on the desktop's other way.
// Every command's first two steps, finding the desktop and counting its icons, come
// first.
template <typename Work>
DesktopOutcome WithDesktop(DesktopAccess& access, UserServices& user, Work work) {
  std::unique_ptr<DesktopIcons> located = access.LocateIcons();
  if (!access.PlatformKnown()) {
    Tell(user, Failure::UnknownPlatform);
  }
  CountedDesktop found = Count(std::move(located));
  for (;;) {
    DesktopOutcome read = found.read;
    if (read == DesktopOutcome::Done) {
      read = work(*found.listView, found.itemCount);
    }
    if (read != DesktopOutcome::Unsupported) {
      return read;
    }
    std::unique_ptr<DesktopIcons> other = found.listView ? found.listView->Fallback() : nullptr;
    if (!other) {
      return DesktopOutcome::Unreadable;
    }
    found = Count(std::move(other));
  }
}

// Fills the layout with the desktop's icons: positions first, then labels.
DesktopOutcome ReadDesktop(DesktopIcons& desktop, std::uint16_t itemCount, IconLayout& layout) {
  // A way that gives up part of the way through leaves nothing behind for the next.
  ClearLayout(layout);
  layout.count = itemCount;
  layout.entries.resize(layout.count);
  std::vector<bool> missing(layout.count, false);

  // A desktop without icons needs neither buffer, but both are opened and closed all the
  // same, as for any other desktop.
  const bool noItems = layout.count == 0;
  const DesktopOutcome positions = ReadPositions(desktop, layout, missing);
  if (positions != DesktopOutcome::Done && !noItems) {
    return positions;
  }
  const DesktopOutcome labels = ReadLabels(desktop, layout, missing);
  if (labels != DesktopOutcome::Done && !noItems) {
    return labels;
  }
  DropMissing(layout, missing);
  // A desktop that reported icons and gave back none of them was not read: requests that
  // cannot reach the list view are refused one by one, as for icons that have gone.
  if (!noItems && layout.entries.empty()) {
    return DesktopOutcome::Unreadable;
  }
  return DesktopOutcome::Done;
}

// Pairs every desktop item with the first saved entry of its label (-1: no partner). An
// item whose label the list view refused stays without a partner.
DesktopOutcome PairItems(DesktopIcons& desktop, const IconLayout& layout, std::vector<std::int32_t>& labelMap) {
  const bool opened = desktop.OpenLabelBuffer();
  const ScopeExit close([&desktop] { desktop.CloseLabelBuffer(); });
  if (!opened) {
    return DesktopOutcome::Unreadable;
  }
  const SavedLabels saved(layout);
  bool labelRead = false;
  for (std::size_t i = 0; i < labelMap.size(); ++i) {
    const DesktopAnswer<IconLabel> answer = desktop.GetIconLabelAndName(static_cast<int>(i));
    if (answer.reply == Reply::NoAnswer || answer.reply == Reply::Unsupported) {
      return EndedBy(answer.reply);
    }
    if (answer.reply == Reply::Done) {
      labelRead = true;
      labelMap[i] = saved.PartnerOf(LabelBytes(answer.value.bytes),
                                    answer.value.utf16 ? &*answer.value.utf16 : nullptr);
    }
  }
  // A desktop that reported icons and gave none of their labels was not read: the load
  // says so rather than moving nothing without a word.
  if (!labelMap.empty() && !labelRead) {
    return DesktopOutcome::Unreadable;
  }
  return DesktopOutcome::Done;
}

// Moves every paired item to the left of the screen first, then to its saved place; the
// screen may change size meanwhile, so its width is asked for at every move of the first
// pass. Moves go to the desktop as many at a time as its way carries in one request. A
// move that the desktop refuses does not stop the others.
DesktopOutcome MoveItems(DesktopIcons& desktop, UserServices& user, const IconLayout& layout,
                         const std::vector<std::int32_t>& labelMap) {
  // Sets the screen questions up once for both passes instead of once for every move.
  const ScreenQueryScope screenQueries = user.HoldScreenQueries();
  const std::size_t perRequest = std::max<std::size_t>(1, desktop.MovesPerRequest());
  std::vector<IconMove> batch;
  batch.reserve(std::min(perRequest, labelMap.size()));
  bool movedAny = false;
  // Sends the moves gathered so far.
  const auto send = [&]() -> DesktopOutcome {
    if (batch.empty()) {
      return DesktopOutcome::Done;
    }
    const Reply reply = desktop.MoveIcons(batch);
    batch.clear();
    if (reply == Reply::NoAnswer) {
      return DesktopOutcome::NoAnswer;
    }
    if (reply == Reply::Unsupported && !movedAny) {
      return DesktopOutcome::Unsupported;
    }
    movedAny = true;
    return DesktopOutcome::Done;
  };
  for (const bool toSavedPlace : {false, true}) {
    for (std::size_t i = 0; i < labelMap.size(); ++i) {
      if (labelMap[i] < 0) {
        continue;
      }
      const IconEntry& entry = layout.entries[static_cast<std::size_t>(labelMap[i])];
      const std::int32_t x = toSavedPlace ? entry.x : -user.GetScreenSize().width;
      batch.push_back({static_cast<int>(i), x, entry.y});
      if (batch.size() == perRequest) {
        if (const DesktopOutcome sent = send(); sent != DesktopOutcome::Done) {
          return sent;
        }
      }
    }
    // The first pass ends before the second begins.
    if (const DesktopOutcome sent = send(); sent != DesktopOutcome::Done) {
      return sent;
    }
  }
  return DesktopOutcome::Done;
}

// Moves every desktop icon whose label the slot in layout holds to its saved place.
DesktopOutcome PutIconsBack(DesktopIcons& desktop, std::uint16_t itemCount, UserServices& user,
                            const IconLayout& layout) {
  // A desktop that arranges its icons itself puts every moved icon straight back: the
  // load would only make the desktop flicker. It is asked before any label request or
  // move, so that such a desktop is sent nothing more, and the user learns why.
  const DesktopAnswer<bool> arranges = desktop.ArrangesAutomatically();
  if (arranges.reply == Reply::NoAnswer || arranges.reply == Reply::Unsupported) {
    return EndedBy(arranges.reply);
  }
  if (arranges.reply == Reply::Done && arranges.value) {
    return DesktopOutcome::ArrangesItself;
  }
  std::vector<std::int32_t> labelMap(itemCount, -1);
  const DesktopOutcome paired = PairItems(desktop, layout, labelMap);
  if (paired != DesktopOutcome::Done) {
    return paired;
  }
  return MoveItems(desktop, user, layout, labelMap);
}

}  // namespace

SavedLabels::SavedLabels(const IconLayout& layout) {
  // Only entries that are there are searched, whatever count a damaged file promised.
  const std::size_t saved = std::min<std::size_t>(layout.count, layout.entries.size());
  labels_.reserve(saved);
  for (std::size_t j = 0; j < saved; ++j) {
    labels_.push_back(LabelText(layout.entries[j]));
  }
  hasUtf16_ = layout.hasUtf16Labels;
  if (hasUtf16_) {
    utf16Labels_.reserve(saved);
    for (std::size_t j = 0; j < saved; ++j) {
      utf16Labels_.push_back(layout.entries[j].utf16Label);
    }
  }
}

std::int32_t SavedLabels::FirstWithUtf16(std::u16string_view label) const {
  for (std::size_t j = 0; j < utf16Labels_.size(); ++j) {
    if (utf16Labels_[j] == label) {
      return static_cast<std::int32_t>(j);
    }
  }
  return -1;
}

std::int32_t SavedLabels::PartnerOf(std::string_view bytes, const std::u16string* utf16) const {
  // Two names that the code page spells alike ("??メモ" for both "🍣メモ" and "🍜メモ")
  // differ only in UTF-16.
  if (hasUtf16_ && utf16 != nullptr) {
    return FirstWithUtf16(*utf16);
  }
  return FirstWith(bytes);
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

void SaveLayout(CommandContext& context, int slotIndex) {
  const RunningCommand running(context.commandRunning);
  if (!running.Started()) {
    return;
  }
  const DataFolder folder{context.files, context.DataFolderPath};
  IconLayout layout;
  // Only a desktop that was read replaces what the slot holds: a slot is never emptied
  // because the icons could not be read.
  const DesktopOutcome read =
      WithDesktop(context.desktop, context.user, [&layout](DesktopIcons& desktop, std::uint16_t itemCount) {
        return ReadDesktop(desktop, itemCount, layout);
      });
  if (read == DesktopOutcome::Done) {
    // Labels reach at most kCopiedLabelBytes bytes on the way that reads names in UTF-16.
    TellAbout(context.user, WriteSlotFile(folder, slotIndex, layout, context.user, context.codePage,
                                          kCopiedLabelBytes));
  }
  ClearLayout(layout);
  if (read != DesktopOutcome::Done) {
    TellAbout(context.user, read);
  }
  RefreshSlotList(folder, context.grid);
}

void RestoreLayout(CommandContext& context, int slotIndex) {
  const RunningCommand running(context.commandRunning);
  if (!running.Started()) {
    return;
  }
  IconLayout layout;
  TellAbout(context.user, ReadSlotFile(DataFolder{context.files, context.DataFolderPath}, slotIndex, layout));
  const DesktopOutcome moved =
      WithDesktop(context.desktop, context.user, [&](DesktopIcons& desktop, std::uint16_t itemCount) {
        return PutIconsBack(desktop, itemCount, context.user, layout);
      });
  ClearLayout(layout);
  if (moved != DesktopOutcome::Done) {
    TellAbout(context.user, moved);
  }
}

}  // namespace pelmora
