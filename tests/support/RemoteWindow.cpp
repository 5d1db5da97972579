#include "support/RemoteWindow.h"

#include <array>
#include <stdexcept>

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
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                           5000, &length)) {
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
  BOOL wow64 = FALSE;
#ifdef _WIN64
  // This process is 64-bit, so Windows is.
  return !IsWow64Process(process, &wow64) || !wow64;
#else
  // A 32-bit process finds 64-bit Windows by being a WoW64 process itself.
  if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) return false;
  return IsWow64Process(process, &wow64) && !wow64;
#endif
}

}  // namespace test_support
