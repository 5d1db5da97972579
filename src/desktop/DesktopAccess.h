#pragma once

// The desktop's icons as the commands use them. The program's own implementation reaches
// them in the shell's process, through the shell's folder view or its list view; the
// tests put a simulated desktop in its place.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "desktop/SystemPlatform.h"

namespace pelmora {

// Where the desktop cuts a label, whichever way read it, so that slots saved either way
// and by either build of the program hold the same bytes:
// - the 8-bit label: the bytes that the process-memory way copies of the list view's text
//   area each way, at most this many;
inline constexpr std::size_t kCopiedLabelBytes = 220;
// - the UTF-16 label: at most this many code units, what the list view's text area holds
//   before its terminating zero; the folder view's names are cut the same way.
inline constexpr std::size_t kUtf16LabelUnits = 259;

// How long one request to the desktop may wait for its answer, on either way. A shell
// that has not taken a message for 5 seconds is what Windows itself calls not responding
// (it ghosts such a window then); an answering shell takes well under a millisecond per
// request, even with thousands of icons, so only a shell that hangs reaches this limit.
inline constexpr unsigned kRequestTimeoutMs = 5000;

struct IconPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// How the desktop took a request, and how a command's work with the desktop ended: one
// vocabulary from a single request up to the command, which alone decides what the user
// is told.
enum class Reply {
  // Answered and carried out; for a command, everything asked for was read or done.
  Done,
  // Answered but not carried out: the item is no longer there, or the request could not
  // cross into the desktop's process.
  Refused,
  // No answer within the time limit: the shell hangs, or its window has gone. Nothing
  // more should be sent to it in the same command.
  NoAnswer,
  // This way to the desktop cannot do what was asked, and nothing was changed: the
  // command starts again on the desktop's other way (Fallback).
  Unsupported,
  // No desktop was found, or a buffer could not be made: nothing can be read.
  Unreadable,
  // The desktop arranges its icons itself, so it would undo every move.
  ArrangesItself,
};

// A request's reply and, when it was carried out, what it gave. Every answer names its
// reply: there is no empty answer that silently means one.
template <typename Value>
struct DesktopAnswer {
  // Whatever a failed request is handed is dropped: a failure carries no value.
  DesktopAnswer(Reply answered, Value given = Value{})
      : reply(answered), value(answered == Reply::Done ? std::move(given) : Value{}) {}

  // No answer came within the time limit.
  static DesktopAnswer Unanswered() { return DesktopAnswer(Reply::NoAnswer); }

  Reply reply;
  // Value{} unless reply is Done.
  Value value;
};

// An item's label in both of its forms: the 8-bit bytes as the list view's 8-bit answer
// gives them, and the name in UTF-16 where the desktop gives names in UTF-16 (the folder
// view, and the list view on the NT family). The system code page cannot spell every
// name: there the 8-bit bytes hold "?" or a look-alike letter, and only the UTF-16 form
// tells such names apart.
struct IconLabel {
  std::string bytes;
  // At most kUtf16LabelUnits code units; empty: the desktop gave none.
  std::optional<std::u16string> utf16;
};

struct IconMove {
  int index = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

enum class ItemLoop { Positions, Labels };

// The desktop that a search found, on one way to its icons, with everything that talking
// to it needs. A command holds one from its locate to its end; nothing of it outlives
// the command.
class DesktopIcons {
 public:
  virtual ~DesktopIcons() = default;

  virtual DesktopAnswer<std::int64_t> GetIconCount() = 0;

  // Whether the desktop arranges its icons automatically: it then puts every moved icon
  // straight back into its sorted place.
  virtual DesktopAnswer<bool> ArrangesAutomatically() = 0;

  // Runs one loop of a read over the items: the position loop (GetIconPosition) or the
  // label loop (GetIconLabel, GetIconLabelAndName), with whatever this way's requests of
  // that loop need held for as long as it runs (the list view's way holds a buffer).
  // body's reply, or Unreadable without running it when what the requests need cannot be
  // had while there are items to ask for. Every loop holds and lets go of it, also one
  // over no items.
  virtual Reply InItemLoop(ItemLoop /*loop*/, bool /*anyItems*/, const std::function<Reply()>& body) { return body(); }

  virtual DesktopAnswer<IconPoint> GetIconPosition(int index) = 0;

  // A label is the bytes before its zero byte, in the system code page: at most 220 of
  // them on the NT family's way (the process-memory way, whatever the bitness of either
  // side), at most 259 on the Windows 95 family's.
  virtual DesktopAnswer<std::string> GetIconLabel(int index) = 0;
  // The same request, with the UTF-16 name where this way has it: still one request per
  // item. A way that reads 8-bit labels only answers with GetIconLabel's bytes alone.
  virtual DesktopAnswer<IconLabel> GetIconLabelAndName(int index);

  // How many moves one MoveIcons call may carry: 1 where every move is a request of its
  // own.
  virtual std::size_t MovesPerRequest() const { return 1; }

  // Moves the items in order; each coordinate reaches the desktop as its low 16 bits.
  // Done when the desktop answered, even if it refused some of the moves; NoAnswer stops
  // at the move that was not answered; Unsupported: nothing was moved.
  virtual Reply MoveIcons(std::span<const IconMove> moves) = 0;
};

// Moves gathered for a desktop and sent to it in order, as many in one MoveIcons call as
// its way carries (MovesPerRequest). What a reply means for the moves still to come is
// the sender's to decide.
class MoveBatch {
 public:
  explicit MoveBatch(DesktopIcons& way);

  // Adds a move and, once the batch holds as many as one request carries, sends it: the
  // send's reply, or Done when the batch was not full yet.
  Reply Add(IconMove move);
  // Sends the moves gathered so far: its reply, or Done when there were none.
  Reply Send();
  // How many MoveIcons calls were made so far. A reply given while this is 1 is the first
  // request's: nothing was moved before it.
  std::size_t Requests() const { return requests_; }

 private:
  DesktopIcons& way_;
  std::size_t perRequest_;
  std::vector<IconMove> moves_;
  std::size_t requests_ = 0;
};

// The desktop as one locate found it: the one value that every user of the desktop takes,
// so that the platform and the way to the icons, with its fallback, are decided once.
struct LocatedDesktop {
  SystemPlatform platform;
  // The way to the icons; null when no desktop was found.
  std::shared_ptr<DesktopIcons> way;
  // The way to take when `way` cannot serve a command (it answered Unsupported before
  // anything was changed), handed over when asked for; empty when there is none.
  std::function<std::shared_ptr<DesktopIcons>()> fallback;

  // Whether the program knows the platform; on any other nothing was searched.
  bool PlatformKnown() const { return KnownPlatform(platform.PlatformId); }
};

class DesktopAccess {
 public:
  virtual ~DesktopAccess() = default;

  // Finds the desktop afresh, the platform query included. Every command calls it once,
  // first.
  virtual LocatedDesktop Locate() = 0;
};

// Hands every command the desktop that one locate found, as it was found: for a caller
// that located the desktop itself and runs the commands on that very value.
class LocatedAccess final : public DesktopAccess {
 public:
  explicit LocatedAccess(LocatedDesktop located) : located_(std::move(located)) {}
  LocatedDesktop Locate() override { return located_; }

 private:
  LocatedDesktop located_;
};

}  // namespace pelmora
