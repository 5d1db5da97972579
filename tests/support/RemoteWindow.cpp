#include "support/RemoteWindow.h"

#include <commctrl.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "desktop/Bitness.h"
#include "desktop/ListViewTargetWin32.h"
#include "platform/SystemFunctionsWin32.h"

namespace test_support {

std::wstring ClassOf(HWND window) {
  std::array<wchar_t, 256> name{};
  const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  return std::wstring(name.data(), static_cast<std::size_t>(length));
}

std::wstring TextOf(HWND window) {
  std::array<wchar_t, 1024> text{};
  DWORD_PTR length = 0;
  // A timeout, because the window may belong to a program that hangs in a message box.
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 5000,
                           &length)) {
    return {};
  }
  return std::wstring(text.data(), static_cast<std::size_t>(length));
}

namespace {

struct WindowSearch {
  DWORD processId;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && ClassOf(window) == search->className) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindProcessWindow(DWORD processId, const wchar_t* className) {
  WindowSearch search{processId, className, nullptr};
  EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

RemoteBuffer::RemoteBuffer(HANDLE process, std::size_t size)
    : process_(process),
      address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)),
      size_(size) {
  if (address_ == nullptr) throw std::runtime_error("VirtualAllocEx failed");
}

RemoteBuffer::~RemoteBuffer() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }

LPARAM RemoteBuffer::Address(std::size_t offset) const {
  return reinterpret_cast<LPARAM>(static_cast<char*>(address_) + offset);
}

void RemoteBuffer::Write(std::size_t offset, const void* data, std::size_t size) const {
  if (offset + size > size_ ||
      !WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr)) {
    throw std::runtime_error("WriteProcessMemory failed");
  }
}

void RemoteBuffer::Read(std::size_t offset, void* data, std::size_t size) const {
  if (offset + size > size_ ||
      !ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr)) {
    throw std::runtime_error("ReadProcessMemory failed");
  }
}

bool Is64BitProcess(HANDLE process) {
  // The program's own decision, from what the system tells of this process and that one.
  return pelmora::RecordBitsOf(pelmora::MachineOf(process), pelmora::SystemMachine()) == pelmora::ProcessBits::Bits64;
}

namespace {

// Where a text request's fields lie in the record (LVITEMW or HDITEMW) of a process of
// one bitness. The text pointer is as wide as that process's pointers and, in a 64-bit
// one, aligned to 8: it moves what follows it.
struct TextRecordLayout {
  // The whole record, with room to spare: the control may read any of it.
  std::size_t size;
  std::size_t subItemOffset;
  std::size_t textOffset;
  std::size_t textWidth;
  std::size_t textMaxOffset;
};

// LVITEMW: mask, iItem, iSubItem, state, stateMask, pszText, cchTextMax, ...
constexpr TextRecordLayout kListViewItem32{60, 8, 20, 4, 24};
constexpr TextRecordLayout kListViewItem64{88, 8, 24, 8, 32};
// HDITEMW: mask, cxy, pszText, hbm, cchTextMax, ... (no sub-item).
constexpr TextRecordLayout kHeaderItem32{48, 0, 8, 4, 16};
constexpr TextRecordLayout kHeaderItem64{72, 0, 8, 8, 24};

// This build's own records hold to the layout of its bitness.
constexpr const TextRecordLayout& kOwnListViewItem = sizeof(void*) == 8 ? kListViewItem64 : kListViewItem32;
constexpr const TextRecordLayout& kOwnHeaderItem = sizeof(void*) == 8 ? kHeaderItem64 : kHeaderItem32;
static_assert(sizeof(LVITEMW) == kOwnListViewItem.size);
static_assert(offsetof(LVITEMW, iSubItem) == kOwnListViewItem.subItemOffset);
static_assert(offsetof(LVITEMW, pszText) == kOwnListViewItem.textOffset);
static_assert(offsetof(LVITEMW, cchTextMax) == kOwnListViewItem.textMaxOffset);
static_assert(sizeof(HDITEMW) == kOwnHeaderItem.size);
static_assert(offsetof(HDITEMW, pszText) == kOwnHeaderItem.textOffset);
static_assert(offsetof(HDITEMW, cchTextMax) == kOwnHeaderItem.textMaxOffset);

void Put32(std::vector<std::byte>& record, std::size_t offset, std::uint32_t value) {
  std::memcpy(record.data() + offset, &value, sizeof(value));
}

// Asks a control of another process for a text with a record that names where to put it:
// the record, laid out for that process, and room for 256 characters after it are made in
// that process.
std::optional<std::wstring> AskForText(HANDLE process, HWND control, UINT message, WPARAM which, std::uint32_t mask,
                                       int subItem, const TextRecordLayout& layout) {
  constexpr int kCharacters = 256;
  RemoteBuffer buffer(process, layout.size + kCharacters * sizeof(wchar_t));
  std::vector<std::byte> record(layout.size);
  Put32(record, 0, mask);
  if (layout.subItemOffset != 0) Put32(record, layout.subItemOffset, static_cast<std::uint32_t>(subItem));
  // Little-endian: the low bytes of the address first, then zeros up to the width.
  const auto text = static_cast<std::uint64_t>(static_cast<std::uintptr_t>(buffer.Address(layout.size)));
  std::memcpy(record.data() + layout.textOffset, &text, layout.textWidth);
  Put32(record, layout.textMaxOffset, kCharacters);
  buffer.Write(0, record.data(), record.size());
  if (SendMessageW(control, message, which, buffer.Address()) == 0) {
    return std::nullopt;
  }
  std::array<wchar_t, kCharacters> answer{};
  buffer.Read(layout.size, answer.data(), sizeof(answer));
  answer.back() = L'\0';
  return std::wstring(answer.data());
}

}  // namespace

std::optional<std::wstring> ListViewCellText(HANDLE process, HWND listView, int item, int subItem) {
  return AskForText(process, listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), LVIF_TEXT, subItem,
                    Is64BitProcess(process) ? kListViewItem64 : kListViewItem32);
}

std::optional<std::wstring> HeaderItemText(HANDLE process, HWND header, int index) {
  return AskForText(process, header, HDM_GETITEMW, static_cast<WPARAM>(index), HDI_TEXT, 0,
                    Is64BitProcess(process) ? kHeaderItem64 : kHeaderItem32);
}

}  // namespace test_support
