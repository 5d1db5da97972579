#include "commands/Commands.h"
#include "commands/LabelPairing.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/Messages.h"
#include "desktop/DesktopAccess.h"
#include "desktop/DesktopRead.h"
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

// The label as the desktop gave it: the bytes before its first zero byte, no more than
// an entry holds.
std::string_view LabelBytes(const std::string& delivered) {
  return TextBeforeZero(delivered).substr(0, kMaxLabelBytes);
}

// The way that a command talks to the desktop on, and its item count once both are had.
struct CountedWay {
  Reply read = Reply::Unreadable;
  std::shared_ptr<DesktopIcons> way;
  std::uint16_t itemCount = 0;
};

// Asks a way to the desktop for its item count; no way: nothing can be read.
CountedWay Count(std::shared_ptr<DesktopIcons> way) {
  CountedWay found;
  found.way = std::move(way);
  if (!found.way) {
    return found;
  }
  const DesktopAnswer<std::uint16_t> count = CountIcons(*found.way);
  found.read = count.reply;
  found.itemCount = count.value;
  return found;
}

// Runs a command's work with the desktop on the way the locate chose and, when that way
// cannot serve it (before anything was changed), once more on the fallback the locate
// chose with it. Every command's first two steps, finding the desktop and counting its
// icons, come first.
template <typename Work>
Reply WithDesktop(DesktopAccess& access, UserServices& user, Work work) {
  const LocatedDesktop located = access.Locate();
  if (!located.PlatformKnown()) {
    Tell(user, Failure::UnknownPlatform);
  }
  const auto run = [&work](const CountedWay& found) {
    return found.read == Reply::Done ? work(*found.way, found.itemCount) : found.read;
  };
  const Reply read = run(Count(located.way));
  if (read != Reply::Unsupported) {
    return read;
  }
  std::shared_ptr<DesktopIcons> other = located.fallback ? located.fallback() : nullptr;
  if (!other) {
    return Reply::Unreadable;
  }
  const Reply again = run(Count(std::move(other)));
  return again == Reply::Unsupported ? Reply::Unreadable : again;
}

// Fills the layout with the desktop's icons: positions first, then labels. An icon that
// went away while the desktop was read is left out; the others keep their item order.
Reply ReadDesktop(DesktopIcons& way, std::uint16_t itemCount, IconLayout& layout) {
  // Entries are added only once the whole read is done: a way that gives up part of the
  // way through leaves nothing behind for the next.
  DesktopRead read = ReadItems(way, itemCount, kPositionsAndLabels);
  if (read.reply != Reply::Done) {
    return read.reply;
  }
  bool allUtf16 = true;
  for (ReadItem& item : read.items) {
    if (!item.there) {
      continue;
    }
    IconEntry& entry = layout.entries.emplace_back();
    entry.x = item.at.x;
    entry.y = item.at.y;
    const std::string_view text = LabelBytes(item.bytes);
    entry.label.assign(text.begin(), text.end());
    entry.label.push_back('\0');
    if (item.utf16) {
      entry.utf16Label = std::move(*item.utf16);
    } else {
      allUtf16 = false;
    }
  }
  // A way gives UTF-16 names for all its items or for none; the slot can use them only
  // when every entry has one.
  layout.hasUtf16Labels = allUtf16;
  return Reply::Done;
}

// Pairs the desktop items, in ascending item index, with the saved entries of their
// labels in file order: the k-th item of a label with the k-th entry of it (-1: no
// partner). An item whose label the desktop refused stays without a partner and takes
// no entry.
Reply PairItems(DesktopIcons& way, const IconLayout& layout, std::vector<std::int32_t>& labelMap) {
  const DesktopRead read = ReadItems(way, static_cast<std::uint16_t>(labelMap.size()), kLabels);
  if (read.reply != Reply::Done) {
    return read.reply;
  }
  SavedLabels saved(layout);
  for (std::size_t i = 0; i < labelMap.size(); ++i) {
    const ReadItem& item = read.items[i];
    if (item.there) {
      labelMap[i] = saved.TakePartnerOf(LabelBytes(item.bytes), item.utf16 ? &*item.utf16 : nullptr);
    }
  }
  return Reply::Done;
}

// Moves every paired item to the left of the screen first, then to its saved place; the
// screen may change size meanwhile, so its width is asked for at every move of the first
// pass. Moves go to the desktop as many at a time as its way carries in one request. A
// move that the desktop refuses does not stop the others.
Reply MoveItems(DesktopIcons& way, UserServices& user, const IconLayout& layout,
                const std::vector<std::int32_t>& labelMap) {
  // Sets the screen questions up once for both passes instead of once for every move.
  const ScreenQueryScope screenQueries = user.HoldScreenQueries();
  MoveBatch batch(way);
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
Reply PutIconsBack(DesktopIcons& way, std::uint16_t itemCount, UserServices& user, const IconLayout& layout) {
  // A desktop that arranges its icons itself puts every moved icon straight back: the
  // load would only make the desktop flicker. It is asked before any label request or
  // move, so that such a desktop is sent nothing more, and the user learns why.
  if (const Reply arrangement = ArrangementOf(way); arrangement != Reply::Done) {
    return arrangement;
  }
  std::vector<std::int32_t> labelMap(itemCount, -1);
  const Reply paired = PairItems(way, layout, labelMap);
  if (paired != Reply::Done) {
    return paired;
  }
  return MoveItems(way, user, layout, labelMap);
}

// Whether the command has a data folder to work in; without one (the window outlived a
// start that could not tell its own path) the slot's path would be the current drive's
// root: the command says that the folder is not there and does nothing.
bool HasDataFolder(const CommandContext& context) {
  if (context.DataFolderPath.empty()) {
    Tell(context.user, Failure::DataFolderNotMade);
    return false;
  }
  return true;
}

}  // namespace

void SaveLayout(CommandContext& context, int slotIndex) {
  const RunningCommand running(context.commandRunning);
  if (!running.Started() || !HasDataFolder(context)) {
    return;
  }
  const DataFolder folder{context.files, context.DataFolderPath};
  IconLayout layout;
  // Only a desktop that was read replaces what the slot holds: a slot is never emptied
  // because the icons could not be read.
  const Reply read = WithDesktop(context.desktop, context.user, [&layout](DesktopIcons& way, std::uint16_t itemCount) {
    return ReadDesktop(way, itemCount, layout);
  });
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
  if (!running.Started() || !HasDataFolder(context)) {
    return;
  }
  IconLayout layout;
  TellAbout(context.user, ReadSlotFile(DataFolder{context.files, context.DataFolderPath}, slotIndex, layout));
  const Reply moved = WithDesktop(context.desktop, context.user, [&](DesktopIcons& way, std::uint16_t itemCount) {
    return PutIconsBack(way, itemCount, context.user, layout);
  });
  ClearLayout(layout);
  if (moved != Reply::Done) {
    TellAbout(context.user, moved);
  }
}

}  // namespace pelmora
