#include "desktop/ExchangeBufferWin32.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "desktop/LabelConversionWin32.h"
#include "desktop/ListViewRequestsWin32.h"
#include "desktop/Platform.h"
#include "platform/Bytes.h"
#include "platform/SystemFunctionsWin32.h"

namespace pelmora {

namespace {

// The rights that the process-memory way needs: reserve, read and write memory.
constexpr DWORD kProcessMemoryRights = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE;

}  // namespace

void ExchangeViewUnmapper::operator()(void* view) const { UnmapViewOfFile(view); }

void ExchangeLocalReleaser::operator()(void* memory) const { VirtualFree(memory, 0, MEM_RELEASE); }

void ExchangeRemoteReleaser::operator()(void* memory) const {
  VirtualFreeEx(process, memory, 0, MEM_RELEASE);
}

ExchangeBuffer::ExchangeBuffer(ExchangeBuffer&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)),
      way_(other.way_),
      record_(other.record_),
      size_(std::exchange(other.size_, 0)),
      handle_(std::move(other.handle_)),
      view_(std::move(other.view_)),
      remote_(std::move(other.remote_)),
      local_(std::move(other.local_)),
      transfers_(std::exchange(other.transfers_, {})) {}

ExchangeBuffer& ExchangeBuffer::operator=(ExchangeBuffer&& other) noexcept {
  if (this != &other) {
    // Released in order first: member-wise moving would close the handle before the
    // remote memory that needs it is released.
    Close();
    window_ = std::exchange(other.window_, nullptr);
    way_ = other.way_;
    record_ = other.record_;
    size_ = std::exchange(other.size_, 0);
    handle_ = std::move(other.handle_);
    view_ = std::move(other.view_);
    remote_ = std::move(other.remote_);
    local_ = std::move(other.local_);
    transfers_ = std::exchange(other.transfers_, {});
  }
  return *this;
}

ExchangeBuffer::~ExchangeBuffer() { Close(); }

void ExchangeBuffer::Abandon() {
  // Only ownership is given up; the process handle and the local twin are not needed by
  // the list view and are closed as usual.
  static_cast<void>(remote_.release());
  static_cast<void>(view_.release());
  Close();
}

void ExchangeBuffer::Close() {
  local_.reset();
  remote_.reset();
  view_.reset();
  handle_.reset();
}

bool ExchangeBuffer::Usable() const {
  if (way_ == ExchangeWay::Mapping) {
    return handle_ != nullptr && view_ != nullptr;
  }
  return handle_ != nullptr && remote_ != nullptr && local_ != nullptr;
}

std::span<std::byte> ExchangeBuffer::Local() const {
  void* memory = way_ == ExchangeWay::Mapping ? view_.get() : local_.get();
  if (memory == nullptr) {
    return {};
  }
  return {static_cast<std::byte*>(memory), size_};
}

std::uint64_t ExchangeBuffer::RemoteAddress() const {
  const void* address = way_ == ExchangeWay::Mapping ? view_.get() : remote_.get();
  return reinterpret_cast<std::uintptr_t>(address);
}

bool ExchangeBuffer::CopyToRemote(std::size_t count) {
  ++transfers_.toRemote;
  SIZE_T written = 0;
  return WriteProcessMemory(handle_.get(), remote_.get(), local_.get(), std::min(count, size_), &written) != FALSE;
}

bool ExchangeBuffer::CopyFromRemote(std::size_t count) {
  ++transfers_.fromRemote;
  SIZE_T read = 0;
  return ReadProcessMemory(handle_.get(), remote_.get(), local_.get(), std::min(count, size_), &read) != FALSE;
}

const ItemRecordLayout& NativeRecordLayout() {
  return ItemRecordFor(sizeof(void*) == 8 ? ProcessBits::Bits64 : ProcessBits::Bits32);
}

const ItemRecordLayout& ListViewRecordLayout(DWORD processId) {
  const bool selfIsWow64 = IsWow64(GetCurrentProcess()).value_or(false);
  // A handle of its own, with the one right the question needs: the exchange's handle
  // keeps exactly the memory rights.
  const UniqueHandle query(OpenProcessToQuery(processId));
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
    handle_.reset(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size_), nullptr));
    if (handle_ != nullptr) {
      view_.reset(MapViewOfFile(handle_.get(), FILE_MAP_ALL_ACCESS, 0, 0, size_));
    }
    return;
  }
  handle_.reset(OpenProcess(kProcessMemoryRights, FALSE, target.processId));
  if (handle_ != nullptr) {
    remote_ = std::unique_ptr<void, ExchangeRemoteReleaser>(
        VirtualAllocEx(handle_.get(), nullptr, size_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE),
        ExchangeRemoteReleaser{handle_.get()});
  }
  local_.reset(VirtualAlloc(nullptr, size_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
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
    answer = SendRequest(window_, LVM_GETITEMPOSITION, wParam, reinterpret_cast<LPARAM>(remote_.get()));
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
  if (!CopyToRemote(copied)) {
    return {Reply::Refused, {}};
  }
  const std::optional<LRESULT> answer =
      SendRequest(window_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote_.get()));
  if (!answer) {
    Abandon();
    return {};
  }
  if (!CopyFromRemote(copied) || *answer == 0) {
    return {Reply::Refused, {}};
  }
  return {Reply::Done, std::string(TextBeforeZero(textArea.first(copied - record.size)))};
}

DesktopAnswer<IconLabel> ExchangeBuffer::GetIconName(int index) {
  const std::span<std::byte> local = Local();
  const ItemRecordLayout& record = Record();
  const std::size_t textBytes = 2 * static_cast<std::size_t>(kLabelTextCapacity);
  if (!Usable() || way_ != ExchangeWay::ProcessMemory || record.size + textBytes > local.size()) {
    return {Reply::Refused, {}};
  }
  WriteRecordItem(local, record, index);
  // The list view reads nothing but the record.
  if (!CopyToRemote(record.size)) {
    return {Reply::Refused, {}};
  }
  const std::optional<LRESULT> answer =
      SendRequest(window_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote_.get()));
  if (!answer) {
    Abandon();
    return {};
  }
  // The text area counts two bytes a character: all of it comes back, so that a name
  // arrives with as many characters as the capacity allows, not half of them.
  if (!CopyFromRemote(record.size + textBytes) || *answer == 0) {
    return {Reply::Refused, {}};
  }
  const std::span<const std::byte> textArea = local.subspan(record.size, textBytes);
  std::wstring name;
  for (std::size_t at = 0; at < textArea.size(); at += 2) {
    const auto unit = static_cast<wchar_t>(ReadUInt16(std::span<const std::byte, 2>(textArea.data() + at, 2)));
    if (unit == L'\0') {
      break;
    }
    name.push_back(unit);
  }
  return {Reply::Done, LabelOfName(name)};
}

}  // namespace pelmora
