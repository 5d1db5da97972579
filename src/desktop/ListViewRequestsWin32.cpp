#include "desktop/ListViewRequestsWin32.h"

#include <commctrl.h>

#include "desktop/ItemRecord.h"

namespace pelmora {

Reply ReplyTo(const std::optional<LRESULT>& answer) {
  if (!answer) {
    return Reply::NoAnswer;
  }
  return *answer != 0 ? Reply::Done : Reply::Refused;
}

std::optional<LRESULT> SendRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) {
    return std::nullopt;
  }
  // While it waits, this thread still takes the messages that other threads send it, as
  // a plain SendMessage would: a shell that asks this program something meanwhile gets
  // its answer instead of waiting on a program that waits on it.
  DWORD_PTR result = 0;
  if (SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG, kRequestTimeoutMs,
                          &result) == 0) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

DesktopAnswer<std::int64_t> GetIconCount(HWND window) {
  const std::optional<LRESULT> answer = SendRequest(window, LVM_GETITEMCOUNT, 0, 0);
  if (!answer) {
    return {};
  }
  return {Reply::Done, static_cast<std::int64_t>(*answer)};
}

Reply SetIconPosition(HWND window, int index, std::int32_t x, std::int32_t y) {
  return ReplyTo(SendRequest(window, LVM_SETITEMPOSITION, static_cast<WPARAM>(index),
                             static_cast<LPARAM>(PackPosition(x, y))));
}

}  // namespace pelmora
