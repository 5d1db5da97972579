#pragma once

// The desktop's icons as the commands use them. The program's own implementation reaches
// them in the shell's process, through the shell's folder view or its list view; the
// tests put a simulated desktop in its place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace pelmora {

struct IconPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// How the list view took a request.
enum class Reply {
  // Answered and carried out.
  Done,
  // Answered but not carried out: the item is no longer there, or the request could not
  // cross into the list view's process.
  Refused,
  // No answer within the time limit: the shell hangs, or its window has gone. Nothing
  // more should be sent to it in the same command.
  NoAnswer,
  // This way to the desktop cannot do what was asked, and nothing was changed: the
  // command starts again on the desktop's other way (Fallback).
  Unsupported,
};

// A request's reply and, when it was carried out, what it gave.
template <typename Value>
struct DesktopAnswer {
  Reply reply = Reply::NoAnswer;
  Value value{};
};

// An item's label in both of its forms: the 8-bit bytes as the list view's 8-bit answer
// gives them, and the name in UTF-16 where the desktop gives names in UTF-16 (the folder
// view, and the list view on the NT family). The system code page cannot spell every
// name: there the 8-bit bytes hold "?" or a look-alike letter, and only the UTF-16 form
// tells such names apart.
struct IconLabel {
  std::string bytes;
  // At most kUtf16LabelUnits code units (ItemRecord.h); empty: the desktop gave none.
  std::optional<std::u16string> utf16;
};

// One move of a pass: item index to (x, y).
struct IconMove {
  int index = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The desktop that a search found, on one way to its icons, with everything that talking
// to it needs. A command holds one from its locate to its end; nothing of it outlives
// the command.
class DesktopIcons {
 public:
  virtual ~DesktopIcons() = default;

  // The item count as the desktop answers it.
  virtual DesktopAnswer<std::int64_t> GetIconCount() = 0;

  // Whether the desktop arranges its icons automatically: it then puts every moved icon
  // straight back into its sorted place.
  virtual DesktopAnswer<bool> ArrangesAutomatically() = 0;

  // The position loop's buffer. Open returns false when the buffer could not be made;
  // the requests are then refused without being sent.
  virtual bool OpenPositionBuffer() = 0;
  virtual DesktopAnswer<IconPoint> GetIconPosition(int index) = 0;
  virtual void ClosePositionBuffer() = 0;

  // The label loop's buffer, likewise. A label is the bytes before its zero byte, in the
  // system code page: at most 220 of them on the NT family's way (the process-memory
  // way, whatever the bitness of either side), at most 259 on the Windows 95 family's.
  virtual bool OpenLabelBuffer() = 0;
  virtual DesktopAnswer<std::string> GetIconLabel(int index) = 0;
  virtual void CloseLabelBuffer() = 0;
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

  // The other way to the same desktop, for a command that this way cannot serve (it
  // answered Unsupported); null when there is none.
  virtual std::unique_ptr<DesktopIcons> Fallback() { return nullptr; }
};

class DesktopAccess {
 public:
  virtual ~DesktopAccess() = default;

  // Finds the desktop afresh (the platform query included) and chooses the way to its
  // icons. Every command calls it once, first. Null when no desktop list view was found.
  virtual std::unique_ptr<DesktopIcons> LocateIcons() = 0;

  // Whether the last locate found a platform that the program knows (the Windows 95
  // family or NT); on any other it finds nothing.
  virtual bool PlatformKnown() const { return true; }
};

}  // namespace pelmora
