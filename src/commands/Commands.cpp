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
#include "platform/Bytes.h"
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

// What a reply that was not Done ends a loop with: a way that cannot serve the command
// hands it on; any other reply ends it as unanswered.
Reply EndedBy(Reply reply) { return reply == Reply::Unsupported ? Reply::Unsupported : Reply::NoAnswer; }

// Tells the user why a command could not do its work with the desktop.
void TellAbout(UserServices& user, Reply failure) {
  Failure told = Failure::DesktopUnreadable;
  if (failure == Reply::NoAnswer) {
    told = Failure::DesktopNotAnswering;
  } else if (failure == Reply::ArrangesItself) {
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
    case SlotRead::Damaged: Tell(user, Failure::SlotNotRead); return;
    case SlotRead::HeaderWrong: Tell(user, Failure::SlotHeaderWrong); return;
    case SlotRead::Missing:
    case SlotRead::Read: return;
  }
}

// The desktop's item count as the commands use it: only its low 16 bits.
std::uint16_t ItemCount(std::int64_t reported) {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(reported) & 0xFFFFu);
}

// The label as the desktop gave it: the bytes before its first zero byte, no more than
// an entry holds.
std::string_view LabelBytes(const std::string& delivered) {
  return TextBeforeZero(delivered).substr(0, kMaxLabelBytes);
}

// Reads every item's position through the position buffer. An item that the desktop
// no longer has is marked as missing, so that it does not keep whatever the buffer held
// before.
Reply ReadPositions(DesktopIcons& desktop, IconLayout& layout, std::vector<bool>& missing) {
  const OpenIconBuffer buffer = desktop.OpenBuffer(IconBuffer::Positions);
  if (!buffer.Usable()) {
    return Reply::Unreadable;
  }
  for (std::uint16_t i = 0; i < layout.count(); ++i) {
    const DesktopAnswer<IconPoint> answer = desktop.GetIconPosition(i);
    if (EndsItemLoop(answer.reply)) {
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
  return Reply::Done;
}

// Reads every item's label through the label buffer into its entry, zero byte included;
// items that the desktop no longer has are marked as missing.
Reply ReadLabels(DesktopIcons& desktop, IconLayout& layout, std::vector<bool>& missing) {
  const OpenIconBuffer buffer = desktop.OpenBuffer(IconBuffer::Labels);
  if (!buffer.Usable()) {
    return Reply::Unreadable;
  }
  bool allUtf16 = true;
  for (std::uint16_t i = 0; i < layout.count(); ++i) {
    // The next request reuses the buffer, so the label is copied out at once.
    DesktopAnswer<IconLabel> answer = desktop.GetIconLabelAndName(i);
    if (EndsItemLoop(answer.reply)) {
      return EndedBy(answer.reply);
    }
    if (answer.reply == Reply::Refused) {
      missing[i] = true;
      continue;
    }
    const std::string_view text = LabelBytes(answer.value.bytes);
    IconEntry& entry = layout.entries[i];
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
  return Reply::Done;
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
}

// The desktop that a command talks to, on the way it takes, and its item count once
// both are had.
struct CountedDesktop {
  Reply read = Reply::Unreadable;
  std::unique_ptr<DesktopIcons> icons;
  std::uint16_t itemCount = 0;
};

// Asks a desktop that a locate found for its item count.
CountedDesktop Count(std::unique_ptr<DesktopIcons> icons) {
  CountedDesktop found;
  found.icons = std::move(icons);
  if (!found.icons) {
    return found;
  }
  const DesktopAnswer<std::int64_t> count = found.icons->GetIconCount();
  if (count.reply != Reply::Done) {
    found.read = EndedBy(count.reply);
    return found;
  }
  found.read = Reply::Done;
  found.itemCount = ItemCount(count.value);
  return found;
}

// Runs a command's work with the desktop on the way the locate chose and, when that way
// cannot serve it (before anything was changed), once more on the desktop's other way.
// Every command's first two steps, finding the desktop and counting its icons, come
// first.
template <typename Work>
Reply WithDesktop(DesktopAccess& access, UserServices& user, Work work) {
  std::unique_ptr<DesktopIcons> located = access.LocateIcons();
  if (!access.PlatformKnown()) {
    Tell(user, Failure::UnknownPlatform);
  }
  CountedDesktop found = Count(std::move(located));
  for (;;) {
    Reply read = found.read;
    if (read == Reply::Done) {
      read = work(*found.icons, found.itemCount);
    }
    if (read != Reply::Unsupported) {
      return read;
    }
    std::unique_ptr<DesktopIcons> other = found.icons ? access.OtherWay(*found.icons) : nullptr;
    if (!other) {
      return Reply::Unreadable;
    }
    found = Count(std::move(other));
  }
}

// Fills the layout with the desktop's icons: positions first, then labels.
Reply ReadDesktop(DesktopIcons& desktop, std::uint16_t itemCount, IconLayout& layout) {
  // A way that gives up part of the way through leaves nothing behind for the next.
  ClearLayout(layout);
  layout.entries.resize(itemCount);
  std::vector<bool> missing(itemCount, false);

  // A desktop without icons needs neither buffer, but both are opened and closed all the
  // same, as for any other desktop.
  const bool noItems = itemCount == 0;
  const Reply positions = ReadPositions(desktop, layout, missing);
  if (positions != Reply::Done && !noItems) {
    return positions;
  }
  const Reply labels = ReadLabels(desktop, layout, missing);
  if (labels != Reply::Done && !noItems) {
    return labels;
  }
  DropMissing(layout, missing);
  // A desktop that reported icons and gave back none of them was not read: requests that
  // cannot reach the list view are refused one by one, as for icons that have gone.
  if (!noItems && layout.entries.empty()) {
    return Reply::Unreadable;
  }
  return Reply::Done;
}

// Pairs the desktop items, in ascending item index, with the saved entries of their
// labels in file order: the k-th item of a label with the k-th entry of it (-1: no
// partner). An item whose label the desktop refused stays without a partner and takes
// no entry.
Reply PairItems(DesktopIcons& desktop, const IconLayout& layout, std::vector<std::int32_t>& labelMap) {
  const OpenIconBuffer buffer = desktop.OpenBuffer(IconBuffer::Labels);
  if (!buffer.Usable()) {
    return Reply::Unreadable;
  }
  SavedLabels saved(layout);
  bool labelRead = false;
  for (std::size_t i = 0; i < labelMap.size(); ++i) {
    const DesktopAnswer<IconLabel> answer = desktop.GetIconLabelAndName(static_cast<int>(i));
    if (EndsItemLoop(answer.reply)) {
      return EndedBy(answer.reply);
    }
    if (answer.reply == Reply::Done) {
      labelRead = true;
      labelMap[i] =
          saved.TakePartnerOf(LabelBytes(answer.value.bytes), answer.value.utf16 ? &*answer.value.utf16 : nullptr);
    }
  }
  // A desktop that reported icons and gave none of their labels was not read: the load
  // says so rather than moving nothing without a word.
  if (!labelMap.empty() && !labelRead) {
    return Reply::Unreadable;
  }
  return Reply::Done;
}

// Moves every paired item to the left of the screen first, then to its saved place; the
// screen may change size meanwhile, so its width is asked for at every move of the first
// pass. Moves go to the desktop as many at a time as its way carries in one request. A
// move that the desktop refuses does not stop the others.
Reply MoveItems(DesktopIcons& desktop, UserServices& user, const IconLayout& layout,
                const std::vector<std::int32_t>& labelMap) {
  // Sets the screen questions up once for both passes instead of once for every move.
  const ScreenQueryScope screenQueries = user.HoldScreenQueries();
  MoveBatch batch(desktop);
  // What a send's reply means for the load: a way that cannot move hands the command on
  // only while nothing was moved, that is on its first request; after that the moves go on.
  const auto taken = [&batch](Reply reply) {
    if (reply == Reply::NoAnswer) {
      return Reply::NoAnswer;
    }
    if (reply == Reply::Unsupported && batch.Requests() == 1) {
      return Reply::Unsupported;
    }
    return Reply::Done;
  };
  for (const bool toSavedPlace : {false, true}) {
    for (std::size_t i = 0; i < labelMap.size(); ++i) {
      if (labelMap[i] < 0) {
        continue;
      }
      const IconEntry& entry = layout.entries[static_cast<std::size_t>(labelMap[i])];
      const std::int32_t x = toSavedPlace ? entry.x : -user.GetScreenSize().width;
      if (const Reply sent = taken(batch.Add({static_cast<int>(i), x, entry.y})); sent != Reply::Done) {
        return sent;
      }
    }
    // The first pass ends before the second begins.
    if (const Reply sent = taken(batch.Send()); sent != Reply::Done) {
      return sent;
    }
  }
  return Reply::Done;
}

// Moves every desktop icon whose label the slot in layout holds to its saved place.
Reply PutIconsBack(DesktopIcons& desktop, std::uint16_t itemCount, UserServices& user, const IconLayout& layout) {
  // A desktop that arranges its icons itself puts every moved icon straight back: the
  // load would only make the desktop flicker. It is asked before any label request or
  // move, so that such a desktop is sent nothing more, and the user learns why.
  const DesktopAnswer<bool> arranges = desktop.ArrangesAutomatically();
  if (EndsItemLoop(arranges.reply)) {
    return EndedBy(arranges.reply);
  }
  if (arranges.reply == Reply::Done && arranges.value) {
    return Reply::ArrangesItself;
  }
  std::vector<std::int32_t> labelMap(itemCount, -1);
  const Reply paired = PairItems(desktop, layout, labelMap);
  if (paired != Reply::Done) {
    return paired;
  }
  return MoveItems(desktop, user, layout, labelMap);
}

}  // namespace

void SaveLayout(CommandContext& context, int slotIndex) {
  const RunningCommand running(context.commandRunning);
  if (!running.Started()) {
    return;
  }
  const DataFolder folder{context.files, context.DataFolderPath};
  IconLayout layout;
  // Only a desktop that was read replaces what the slot holds: a slot is never emptied
  // because the icons could not be read.
  const Reply read = WithDesktop(
      context.desktop, context.user,
      [&layout](DesktopIcons& desktop, std::uint16_t itemCount) { return ReadDesktop(desktop, itemCount, layout); });
  if (read == Reply::Done) {
    // Labels reach at most kCopiedLabelBytes bytes on the way that reads names in UTF-16.
    TellAbout(context.user,
              WriteSlotFile(folder, slotIndex, layout, context.user, context.codePage, kCopiedLabelBytes));
  }
  ClearLayout(layout);
  if (read != Reply::Done) {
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
  const Reply moved = WithDesktop(context.desktop, context.user, [&](DesktopIcons& desktop, std::uint16_t itemCount) {
    return PutIconsBack(desktop, itemCount, context.user, layout);
  });
  ClearLayout(layout);
  if (moved != Reply::Done) {
    TellAbout(context.user, moved);
  }
}

}  // namespace pelmora
