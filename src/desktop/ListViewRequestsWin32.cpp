#include "desktop/ListViewRequestsWin32.h"

#include <commctrl.h>

#include <algorithm>
#include <span>

#include "desktop/ItemRecord.h"
#include "desktop/LabelConversionWin32.h"
#include "platform/Bytes.h"

namespace pelmora {

namespace {

// The bytes of the UTF-16 text area: two a character.
constexpr std::size_t kNameTextBytes = 2 * static_cast<std::size_t>(kLabelTextCapacity);

// One request whose record lies in the buffer: the first toList bytes of the local copy
// cross over, the request goes with the buffer's address, the first fromList bytes come
// back. Done only when the list view answered nonzero and both copies succeeded; no
// answer abandons the buffer.
Reply RequestThrough(HWND window, UINT message, WPARAM wParam, RequestBuffer& buffer, std::size_t toList,
                     std::size_t fromList) {
  ExchangeBuffer* shared = buffer.shared.get();
  const std::span<std::byte> local = buffer.local;
  if (shared == nullptr || !shared->Usable() || std::max(toList, fromList) > local.size() ||
      !shared->Write(0, local.first(toList))) {
    return Reply::Refused;
  }
  const std::optional<LRESULT> answer =
      SendRequest(window, message, wParam, static_cast<LPARAM>(static_cast<std::uintptr_t>(shared->Address())));
  if (!answer) {
    shared->Abandon();
    return Reply::NoAnswer;
  }
  if (!shared->Read(0, local.first(fromList)) || *answer == 0) {
    return Reply::Refused;
  }
  return Reply::Done;
}

// The label record for item index: text only, the item itself, the text area right
// after the record and its capacity. Written before every request, since a list view that
// points the record at text of its own leaves its pointer there.
void PrepareLabelRecord(RequestBuffer& buffer, const ItemRecordLayout& record, int index) {
  WriteRecordMask(buffer.local, record, kItemTextMask);
  WriteRecordItem(buffer.local, record, index);
  WriteRecordSubItem(buffer.local, record, 0);
  WriteRecordText(buffer.local, record, buffer.shared->Address() + record.size, kLabelTextCapacity);
}

// Up to limit bytes of the text that the list view answered with: the text area as it
// came back, or, where the record points at text of the list view's own, what the buffer
// can read there; none for no text.
std::string AnsweredText(const RequestBuffer& buffer, const ItemRecordLayout& record, std::size_t limit) {
  const std::uint64_t answered = ReadRecordTextAddress(buffer.local, record);
  if (answered == buffer.shared->Address() + record.size) {
    const auto text = std::span(buffer.local).subspan(record.size, limit);
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
  }
  if (answered == 0) {
    return {};
  }
  return buffer.shared->ReadPointedAt(answered, limit);
}

// Whether the buffer is open and holds the record and textBytes of text area after it.
bool Holds(const RequestBuffer& buffer, const ItemRecordLayout& record, std::size_t textBytes) {
  return buffer.shared != nullptr && buffer.local.size() >= record.size + textBytes;
}

}  // namespace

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
    return DesktopAnswer<std::int64_t>::Unanswered();
  }
  return {Reply::Done, static_cast<std::int64_t>(*answer)};
}

Reply SetIconPosition(HWND window, int index, std::int32_t x, std::int32_t y) {
  return ReplyTo(
      SendRequest(window, LVM_SETITEMPOSITION, static_cast<WPARAM>(index), static_cast<LPARAM>(PackPosition(x, y))));
}

RequestBuffer OpenRequestBuffer(const ListViewTarget& target, std::size_t size) {
  const std::size_t reserved = ReservedSize(size, *target.record);
  return RequestBuffer{target.openBuffer(target.processId, reserved), std::vector<std::byte>(reserved)};
}

DesktopAnswer<IconPoint> GetIconPosition(HWND window, RequestBuffer& buffer, int index) {
  const Reply reply = RequestThrough(window, LVM_GETITEMPOSITION, static_cast<WPARAM>(index), buffer,
                                     kPositionBufferSize, kPositionBufferSize);
  if (reply != Reply::Done) {
    return {reply, {}};
  }
  return {Reply::Done, ReadPoint(buffer.local)};
}

DesktopAnswer<std::string> GetIconLabel(const ListViewTarget& target, RequestBuffer& buffer, int index) {
  const ItemRecordLayout& record = *target.record;
  if (!Holds(buffer, record, static_cast<std::size_t>(kLabelTextCapacity))) {
    return {Reply::Refused, {}};
  }
  PrepareLabelRecord(buffer, record, index);
  // The record crosses with as much of the text area as comes back. A label is read no
  // further than that: the rest of the local text area may hold a UTF-16 answer's bytes,
  // since the buffer is large enough for one.
  const std::size_t crossing = LabelRequestBytes(record, target.labelBytes);
  if (const Reply reply = RequestThrough(target.window, LVM_GETITEMA, 0, buffer, crossing, crossing);
      reply != Reply::Done) {
    return {reply, {}};
  }
  return {Reply::Done, std::string(TextBeforeZero(AnsweredText(buffer, record, target.labelBytes)))};
}

DesktopAnswer<IconLabel> GetIconName(const ListViewTarget& target, RequestBuffer& buffer, int index,
                                     const CodePage& codePage) {
  const ItemRecordLayout& record = *target.record;
  if (!Holds(buffer, record, kNameTextBytes)) {
    return {Reply::Refused, {}};
  }
  PrepareLabelRecord(buffer, record, index);
  // The list view reads nothing but the record. The text area counts two bytes a
  // character: all of it comes back, so that a name arrives with as many characters as
  // the capacity allows, not half of them.
  if (const Reply reply =
          RequestThrough(target.window, LVM_GETITEMW, 0, buffer, record.size, record.size + kNameTextBytes);
      reply != Reply::Done) {
    return {reply, {}};
  }
  const std::string text = AnsweredText(buffer, record, kNameTextBytes);
  const std::span<const std::byte> units = std::as_bytes(std::span(text));
  std::wstring name;
  for (std::size_t at = 0; at + 1 < units.size(); at += 2) {
    const auto unit = static_cast<wchar_t>(ReadUInt16(units.subspan(at).first<2>()));
    if (unit == L'\0') {
      break;
    }
    name.push_back(unit);
  }
  return {Reply::Done, LabelOfName(name, codePage)};
}

}  // namespace pelmora
