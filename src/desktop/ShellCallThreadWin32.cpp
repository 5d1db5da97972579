#include "desktop/ShellCallThreadWin32.h"

namespace pelmora {

bool WaitTakingSentMessages(HANDLE event, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    // Unsigned arithmetic: right across the tick count's wrap after 49.7 days.
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= timeoutMs) {
      return false;
    }
    const DWORD woken = ::MsgWaitForMultipleObjects(1, &event, FALSE, timeoutMs - elapsed, QS_SENDMESSAGE);
    if (woken == WAIT_OBJECT_0) {
      return true;
    }
    if (woken != WAIT_OBJECT_0 + 1) {
      return false;
    }
    // Looking at the queue answers the messages sent to this thread; posted input stays
    // queued for the message loop.
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace pelmora
