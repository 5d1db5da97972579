#pragma once

// The list view's own requests: window messages to a list view of another process,
// each waited for no longer than a shell that answers needs. Win32 only.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "desktop/DesktopAccess.h"

namespace pelmora {

// How long one request to the list view may wait for its answer. A shell that has not
// taken a message for 5 seconds is what Windows itself calls not responding (it ghosts
// such a window then); an answering shell takes well under a millisecond per request, even
// with thousands of icons, so only a shell that hangs reaches this limit.
inline constexpr UINT kRequestTimeoutMs = 5000;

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

}  // namespace pelmora
