#include "desktop/ExchangeBufferWin32.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "desktop/LabelConversionWin32.h"
#include "desktop/ListViewRequestsWin32.h"
#include "desktop/PlatformId.h"
#include "platform/Bytes.h"
#include "platform/SystemFunctionsWin32.h"

namespace pelmora {

namespace {

// The rights that the process-memory way needs: reserve, read and write memory.
constexpr DWORD kProcessMemoryRights = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE;

}  // namespace

void ExchangeViewUnmapper::operator()(void* view) const { UnmapViewOfFile(view); }

RemoteMemory::RemoteMemory(UniqueHandle process, std::size_t size) : process_(std::move(process)) {
  if (process_ != nullptr) {
    address_ = VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
}

RemoteMemory::RemoteMemory(RemoteMemory&& other) noexcept
    : process_(std::move(other.process_)), address_(std::exchange(other.address_, nullptr)) {}

RemoteMemory& RemoteMemory::operator=(RemoteMemory&& other) noexcept {
  if (this != &other) {
    Release();
    process_ = std::move(other.process_);
    address_ = std::exchange(other.address_, nullptr);
  }
  return *this;
}

void RemoteMemory::Release() {
  if (address_ != nullptr) {
    VirtualFreeEx(process_.get(), std::exchange(address_, nullptr), 0, MEM_RELEASE);
  }
  process_.reset();
}

void RemoteMemory::Abandon() {
  address_ = nullptr;
  process_.reset();
}

ExchangeBuffer::ExchangeBuffer(ExchangeBuffer&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)),
      way_(other.way_),
      record_(other.record_),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::move(other.mapping_)),
      view_(std::move(other.view_)),
      remote_(std::move(other.remote_)),
      local_(std::move(other.local_)),
      transfers_(std::exchange(other.transfers_, {})) {}

ExchangeBuffer& ExchangeBuffer::operator=(ExchangeBuffer&& other) noexcept {
  if (this != &other) {
    // Released in order first, as the destructor does.
    Close();
    window_ = std::exchange(other.window_, nullptr);
    way_ = other.way_;
    record_ = other.record_;
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::move(other.mapping_);
    view_ = std::move(other.view_);
    remote_ = std::move(other.remote_);
    local_ = std::move(other.local_);
    transfers_ = std::exchange(other.transfers_, {});
  }
  return *this;
}

ExchangeBuffer::~ExchangeBuffer() { Close(); }

void ExchangeBuffer::Abandon() {
  // Only the memory the list view was handed is given up; the rest is closed as usual.
  remote_.Abandon();
  static_cast<void>(view_.release());
  Close();
}

void ExchangeBuffer::Close() {
  local_.clear();
  remote_.Release();
  view_.reset();
  mapping_.reset();
}

bool ExchangeBuffer::Usable() const {
  if (way_ == ExchangeWay::Mapping) {
    return mapping_ != nullptr && view_ != nullptr;
  }
  return remote_.Address() != nullptr && !local_.empty();
}

std::span<std::byte> ExchangeBuffer::Local() {
  if (way_ == ExchangeWay::Mapping) {
    if (view_ == nullptr) {
      return {};
    }
    return {static_cast<std::byte*>(view_.get()), size_};
  }
  return local_;
}

std::uint64_t ExchangeBuffer::RemoteAddress() const {
  const void* address = way_ == ExchangeWay::Mapping ? view_.get() : remote_.Address();
  return reinterpret_cast<std::uintptr_t>(address);
}

bool ExchangeBuffer::CopyToRemote(std::size_t count) {
  ++transfers_.toRemote;
  SIZE_T written = 0;
  return WriteProcessMemory(remote_.Process(), remote_.Address(), local_.data(), std::min(count, local_.size()),
                            &written) != FALSE;
}

bool ExchangeBuffer::CopyFromRemote(std::size_t count) {
  ++transfers_.fromRemote;
  SIZE_T read = 0;
  return ReadProcessMemory(remote_.Process(), remote_.Address(), local_.data(), std::min(count, local_.size()),
                           &read) != FALSE;
}

Reply ExchangeBuffer::ItemRequestInRemote(UINT message, std::size_t toRemote, std::size_t fromRemote) {
  if (!CopyToRemote(toRemote)) {
    return Reply::Refused;
  }
  const std::optional<LRESULT> answer = SendRequest(window_, message, 0, reinterpret_cast<LPARAM>(remote_.Address()));
  if (!answer) {
    Abandon();
    return Reply::NoAnswer;
  }
  if (!CopyFromRemote(fromRemote) || *answer == 0) {
    return Reply::Refused;
  }
  return Reply::Done;
}

std::string ExchangeBuffer::ReadRemoteBytes(std::uint64_t address, std::size_t limit) const {
  // A read fails as a whole when any of its bytes cannot be read, and the text may end
  // just before memory that cannot: it is read up to each page's end at a time, and as
  // far as it can be.
  constexpr std::uint64_t kPage = 4096;
  std::string bytes;
  while (bytes.size() < limit) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(limit - bytes.size(), kPage - address % kPage));
    const std::size_t at = bytes.size();
    bytes.resize(at + chunk);
    SIZE_T read = 0;
    if (ReadProcessMemory(remote_.Process(), reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)),
                          bytes.data() + at, chunk, &read) == FALSE) {
      bytes.resize(at);
      break;
    }
    address += chunk;
  }
  return bytes;
}

const ItemRecordLayout& NativeRecordLayout() {
  return ItemRecordFor(sizeof(void*) == 8 ? ProcessBits::Bits64 : ProcessBits::Bits32);
}

const ItemRecordLayout& ListViewRecordLayout(DWORD processId) {
  const bool selfIsWow64 = IsWow64(GetCurrentProcess()).value_or(false);
  // A handle of its own, with the one right the question needs: the exchange's handle
  // keeps exactly the memory rights.
  const UniqueHandle query = OpenProcessToQuery(processId);
  const std::optional<bool> targetIsWow64 = query != nullptr ? IsWow64(query.get()) : std::nullopt;
  return ItemRecordFor(ListViewProcessBits(sizeof(void*) == 8, selfIsWow64, targetIsWow64));
}

ListViewTarget TargetOf(HWND window) {
  ListViewTarget target;
  target.window = window;
  if (PlatformId == kWindows95Family) {
    // The list views this way serves address the same view: the shell of the Windows 95
    // family, which is 32-bit like this program there, or a list view of this process.
    target.way = ExchangeWay::Mapping;
    target.record = &NativeRecordLayout();
    return target;
  }
  target.way = ExchangeWay::ProcessMemory;
  // Stays 0 for no window, and then no process opens.
  GetWindowThreadProcessId(window, &target.processId);
  target.record = &ListViewRecordLayout(target.processId);
  return target;
}

ExchangeBuffer::ExchangeBuffer(const ListViewTarget& target, std::size_t size)
    : window_(target.window),
      way_(target.way),
      record_(target.record),
      size_(ReservedSize(size, *target.record)) {
  if (way_ == ExchangeWay::Mapping) {
    mapping_.reset(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size_), nullptr));
    if (mapping_ != nullptr) {
      view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, size_));
    }
    return;
  }
  remote_ = RemoteMemory(UniqueHandle(OpenProcess(kProcessMemoryRights, FALSE, target.processId)), size_);
  local_.assign(size_, std::byte{0});
}

Reply ExchangeBuffer::GetIconPosition(int index) {
  if (!Usable() || size_ < kPositionBufferSize) {
    return Reply::Refused;
  }
  const auto wParam = static_cast<WPARAM>(index);
  std::optional<LRESULT> answer;
  if (way_ == ExchangeWay::Mapping) {
    answer = SendRequest(window_, LVM_GETITEMPOSITION, wParam, reinterpret_cast<LPARAM>(view_.get()));
  } else {
    if (!CopyToRemote(kPositionBufferSize)) {
      return Reply::Refused;
    }
    answer = SendRequest(window_, LVM_GETITEMPOSITION, wParam, reinterpret_cast<LPARAM>(remote_.Address()));
    if (answer && !CopyFromRemote(kPositionBufferSize)) {
      return Reply::Refused;
    }
  }
  if (!answer) {
    Abandon();
  }
  return ReplyTo(answer);
}

void ExchangeBuffer::PrepareLabelRecord() {
  const std::span<std::byte> local = Local();
  const ItemRecordLayout& record = Record();
  if (local.size() < record.size) {
    return;
  }
  WriteRecordMask(local, record, kItemTextMask);
  WriteRecordSubItem(local, record, 0);
  WriteRecordText(local, record, RemoteAddress() + record.size, kLabelTextCapacity);
}

DesktopAnswer<std::string> ExchangeBuffer::GetIconLabel(int index, int size) {
  const std::span<std::byte> local = Local();
  const ItemRecordLayout& record = Record();
  const auto capacity = static_cast<std::size_t>(size);
  if (!Usable() || size <= 0 || record.size + capacity > local.size()) {
    return {Reply::Refused, {}};
  }
  WriteRecordItem(local, record, index);
  const std::span<std::byte> textArea = local.subspan(record.size);
  if (way_ == ExchangeWay::Mapping) {
    const auto textAddress = reinterpret_cast<std::uintptr_t>(textArea.data());
    WriteRecordMask(local, record, kItemTextMask);
    WriteRecordText(local, record, textAddress, size);
    const std::optional<LRESULT> answer =
        SendRequest(window_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(local.data()));
    if (!answer) {
      Abandon();
      return {};
    }
    if (*answer == 0) {
      return {Reply::Refused, {}};
    }
    // The list view need not terminate a text that fills its capacity.
    textArea[capacity - 1] = std::byte{0};
    // The list view may answer with a pointer to text of its own instead of filling the
    // text area; the label is read wherever the pointer points, no longer than the text
    // area would have held it.
    const std::uint64_t answered = ReadRecordTextAddress(local, record);
    if (answered == textAddress) {
      return {Reply::Done, std::string(TextBeforeZero(textArea.first(capacity)))};
    }
    if (answered == 0) {
      return {Reply::Done, {}};
    }
    const auto* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(answered));
    return {Reply::Done, std::string(TextBeforeZero(text, capacity - 1))};
  }
  // The record and the first size - 40 bytes of the text area cross each way, so the
  // label arrives cut to 220 bytes, whatever the record's width. It is read no further
  // than that: the rest of the local text area may hold a UTF-16 answer's bytes, since
  // the buffer is large enough for one.
  const std::size_t copied = ReservedSize(capacity, record);
  if (const Reply reply = ItemRequestInRemote(LVM_GETITEMA, copied, copied); reply != Reply::Done) {
    return {reply, {}};
  }
  // A list view that points the record at text of its own has left the text area as it
  // was: the label is read where the pointer points, in the list view's process, and cut
  // as the text area's copy would have cut it.
  const std::uint64_t answered = ReadRecordTextAddress(local, record);
  if (answered == RemoteAddress() + record.size) {
    return {Reply::Done, std::string(TextBeforeZero(textArea.first(copied - record.size)))};
  }
  if (answered == 0) {
    return {Reply::Done, {}};
  }
  const std::string text = ReadRemoteBytes(answered, copied - record.size);
  return {Reply::Done, std::string(TextBeforeZero(text))};
}

DesktopAnswer<IconLabel> ExchangeBuffer::GetIconName(int index) {
  const std::span<std::byte> local = Local();
  const ItemRecordLayout& record = Record();
  const std::size_t textBytes = 2 * static_cast<std::size_t>(kLabelTextCapacity);
  if (!Usable() || way_ != ExchangeWay::ProcessMemory || record.size + textBytes > local.size()) {
    return {Reply::Refused, {}};
  }
  WriteRecordItem(local, record, index);
  // The list view reads nothing but the record. The text area counts two bytes a
  // character: all of it comes back, so that a name arrives with as many characters as
  // the capacity allows, not half of them.
  if (const Reply reply = ItemRequestInRemote(LVM_GETITEMW, record.size, record.size + textBytes);
      reply != Reply::Done) {
    return {reply, {}};
  }
  // As for an 8-bit answer, the list view may point the record at a name of its own.
  std::string pointedAt;
  std::span<const std::byte> textArea = local.subspan(record.size, textBytes);
  if (const std::uint64_t answered = ReadRecordTextAddress(local, record);
      answered != RemoteAddress() + record.size) {
    pointedAt = answered != 0 ? ReadRemoteBytes(answered, textBytes) : std::string();
    textArea = std::as_bytes(std::span(pointedAt));
  }
  std::wstring name;
  for (std::size_t at = 0; at + 1 < textArea.size(); at += 2) {
    const auto unit = static_cast<wchar_t>(ReadUInt16(std::span<const std::byte, 2>(textArea.data() + at, 2)));
    if (unit == L'\0') {
      break;
    }
    name.push_back(unit);
  }
  return {Reply::Done, LabelOfName(name)};
}

}  // namespace pelmora
