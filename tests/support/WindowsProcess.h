#pragma once

// Small Win32 helpers for tests that start other programs.

#include <windows.h>

#include <memory>
#include <type_traits>
#include <string>
#include <string_view>

#include "platform/UniqueHandleWin32.h"
#include "platform/Utf16Win32.h"
#include "fakes/TemporaryFolder.h"

namespace test_support {

// The program's own owners of kernel handles.
using pelmora::UniqueFileHandle;
using pelmora::UniqueHandle;

// A window of the test's own, destroyed when its owner goes.
struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// A real icon-view list view of the test's own process, in a hidden window of its own;
// both go with the owner. Throws when the common controls cannot make it.
class OwnListView {
 public:
  OwnListView(int width, int height);
  HWND Get() const { return listView_; }

 private:
  UniqueWindow parent_;
  HWND listView_ = nullptr;
};

// The program's own conversions between UTF-8 and UTF-16.
using pelmora::ToUtf8;
using pelmora::ToWide;

// A label (UTF-8) as the system code page spells it, as a list view's 8-bit answer gives
// it. Where the system code page is 932 it is shiftJis, the bytes written out by the test,
// so that the answer is held against bytes that no conversion of this process made;
// elsewhere the system's own conversion of the label.
std::string InSystemCodePage(std::string_view utf8, std::string_view shiftJis);

// A path as Windows programs take it. CMake names the build's files by their paths on
// the machine that built them: when the environment variable PELMORA_SOURCE_ROOT names
// where the source tree stands now (a Windows runner that took the build's files), a path
// under the building machine's source tree is taken from there; otherwise a Unix path is
// reached through Wine's drive Z:.
std::wstring WindowsPath(std::string_view path);

// A fresh, empty folder under the temporary folder, removed with everything in it (the
// Data folders the program makes included); its path as the Windows functions take it.
class TemporaryFolder {
 public:
  const std::wstring& Path() const { return path_; }
  std::wstring File(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

 private:
  pelmora::TemporaryFolder folder_;
  std::wstring path_ = folder_.Path().wstring();
};

std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, std::string_view bytes);
// Whether a file or a folder of that name exists.
bool FileExists(const std::wstring& path);

// Whether this runs under Wine, whose ntdll says its version.
bool UnderWine();

// A program that was started: its process, owned, and its id.
struct StartedProgram {
  UniqueHandle process;
  DWORD processId = 0;
};

// Starts a program with arguments (a command-line tail, may be empty) in workingFolder
// (empty: this process's own); throws when it cannot start, with the Windows error code
// and the paths as this process handed them to Windows.
StartedProgram StartProgram(const std::wstring& executable, const std::wstring& arguments,
                            const std::wstring& workingFolder = {});

// Runs a program with arguments (a command-line tail) to its end and returns its exit
// code; throws when it cannot start or takes longer than timeoutMs.
DWORD RunProgram(const std::wstring& executable, const std::wstring& arguments, DWORD timeoutMs = 60000);

// Makes Wine report another Windows version (win98, win31, ...) to one executable, by
// its file name, as long as the object lives.
class WineVersionOverride {
 public:
  WineVersionOverride(std::wstring executableName, const std::wstring& version);
  ~WineVersionOverride();
  WineVersionOverride(const WineVersionOverride&) = delete;
  WineVersionOverride& operator=(const WineVersionOverride&) = delete;

 private:
  std::wstring key_;
};

}  // namespace test_support
