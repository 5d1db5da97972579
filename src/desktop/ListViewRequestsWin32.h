#pragma once

// The list view's own requests: window messages to a list view of another process, each
// waited for no longer than a shell that answers needs. Those that pass a record by
// address pass it through an ExchangeBuffer, whichever way that buffer was made. Win32
// only.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopAccess.h"
#include "desktop/ExchangeBufferWin32.h"
#include "desktop/ListViewTargetWin32.h"
#include "platform/Services.h"

namespace pelmora {

// Sends one request to the list view and waits for its answer, no longer than
// kRequestTimeoutMs and not at all for a shell that the system already holds hung. Empty
// when no answer came (also when the window is gone or there is none).
std::optional<LRESULT> SendRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How the list view took a request that answers TRUE or FALSE: no answer at all, carried
// out, or refused (the item is not there).
Reply ReplyTo(const std::optional<LRESULT>& answer);

// The item count as the list view answers it.
DesktopAnswer<std::int64_t> GetIconCount(HWND window);

// Moves item index to (x, y), each as its low 16 bits; Done when the list view agreed.
Reply SetIconPosition(HWND window, int index, std::int32_t x, std::int32_t y);

// A buffer that the list view reaches, and its bytes as this process prepares and reads
// them: a request's record is written here, crosses over before the request, and its
// answer comes back here after it.
struct RequestBuffer {
  // Null until the buffer is opened.
  std::unique_ptr<ExchangeBuffer> shared;
  // As many bytes as the shared buffer holds, zero-filled like it when it is opened.
  std::vector<std::byte> local;
};

// A buffer of size bytes for the target's list view, made the target's way. A buffer that
// holds an item record grows by what a wider record needs (ReservedSize).
RequestBuffer OpenRequestBuffer(const ListViewTarget& target, std::size_t size);

// Item index's position, from the first 8 bytes of the buffer. Refused when the list view
// has no such item, when the buffer is not usable or a copy across fails; unanswered, the
// buffer's memory is abandoned to the list view.
DesktopAnswer<IconPoint> GetIconPosition(HWND window, RequestBuffer& buffer, int index);

// Item index's label in 8 bits (LVM_GETITEMA): the text where the record's text pointer
// points afterwards (the list view may point it at text of its own instead of filling
// the text area), at most the target's labelBytes of it. Refused and unanswered as for
// positions; the label is then empty.
DesktopAnswer<std::string> GetIconLabel(const ListViewTarget& target, RequestBuffer& buffer, int index);

// Item index's name in UTF-16 (LVM_GETITEMW), with the record as for GetIconLabel: its
// capacity of kLabelTextCapacity now counts characters, so the buffer must hold
// kNameBufferSize bytes. Only the record crosses over; the record and the whole text
// area cross back. Returns both forms of the label, the 8-bit one in codePage
// (LabelOfName). Refused and unanswered as for positions.
DesktopAnswer<IconLabel> GetIconName(const ListViewTarget& target, RequestBuffer& buffer, int index,
                                     const CodePage& codePage);

}  // namespace pelmora
