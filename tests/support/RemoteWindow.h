#pragma once

// Helpers for tests that look at another program's windows from outside: a window's
// class and text, a top-level window by its process and class, memory reserved in the
// other process for requests that carry pointers, the texts of another process's list
// view and header through such requests, and polling until a condition holds.

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

namespace test_support {

std::wstring ClassOf(HWND window);
// A window's text; empty when the window does not answer within a few seconds.
std::wstring TextOf(HWND window);

// The first top-level window of a process with the given class, or null.
HWND FindProcessWindow(DWORD processId, const wchar_t* className);

// Checks a condition every few milliseconds until it holds or timeoutMs passes; says
// whether it held.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// Memory reserved in another process for one request; released when it goes. A request
// and the buffers it points to are written here, the message is sent with Address(), and
// the answer is read back.
class RemoteBuffer {
 public:
  RemoteBuffer(HANDLE process, std::size_t size);
  ~RemoteBuffer();
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  // The address of a byte of the buffer, in the other process.
  LPARAM Address(std::size_t offset = 0) const;
  // Throw std::runtime_error when the range leaves the buffer or the copy fails.
  void Write(std::size_t offset, const void* data, std::size_t size) const;
  void Read(std::size_t offset, void* data, std::size_t size) const;

 private:
  HANDLE process_;
  void* address_;
  std::size_t size_;
};

// Whether a process is a 64-bit one: a pointer in a request to its controls is 8 bytes
// wide, whatever this test was built as. Decided as the program decides the shell's
// (RecordBitsOf), so that an x86 test on ARM64 Windows reads the ARM64 processes' records.
bool Is64BitProcess(HANDLE process);

// The texts of the controls of another process (given with the rights to reserve, read
// and write memory in it), asked with a record laid out as that process lays it out: a
// list view's cell (LVM_GETITEMTEXTW) and a header's item (HDM_GETITEMW). Empty when the
// control answers 0 (no such item). Texts are cut to 255 characters.
std::optional<std::wstring> ListViewCellText(HANDLE process, HWND listView, int item, int subItem);
std::optional<std::wstring> HeaderItemText(HANDLE process, HWND header, int index);

}  // namespace test_support
