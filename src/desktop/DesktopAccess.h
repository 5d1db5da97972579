#pragma once

// The desktop list view as the commands use it. The program's own implementation
// talks to the shell's list view in the shell's process; the tests put a simulated
// desktop in its place.

#include <cstdint>
#include <memory>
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
};

// A request's reply and, when it was carried out, what it gave.
template <typename Value>
struct DesktopAnswer {
  Reply reply = Reply::NoAnswer;
  Value value{};
};

// A desktop list view that a search found, with everything that talking to it needs.
// A command holds one from its locate to its end; nothing of it outlives the command.
class DesktopListView {
 public:
  virtual ~DesktopListView() = default;

  // The item count as the list view answers it.
  virtual DesktopAnswer<std::int64_t> GetIconCount() = 0;

  // Whether the list view arranges its icons automatically (its style holds
  // LVS_AUTOARRANGE): it then puts every moved icon straight back into its sorted place.
  // A plain question about the window, which the shell's thread does not answer.
  virtual bool ArrangesAutomatically() = 0;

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

  // Moves an item; each coordinate reaches the list view as its low 16 bits.
  virtual Reply SetIconPosition(int index, std::int32_t x, std::int32_t y) = 0;
};

class DesktopAccess {
 public:
  virtual ~DesktopAccess() = default;

  // Finds the desktop list view afresh (the platform query included); may show the
  // unknown-platform message. Every command calls it once, first. Null when no list view
  // was found.
  virtual std::unique_ptr<DesktopListView> LocateDesktopListView() = 0;
};

// Where the commands find the desktop; the program sets its own at start-up.
DesktopAccess& Desktop();
void SetDesktop(DesktopAccess* desktop);

}  // namespace pelmora
