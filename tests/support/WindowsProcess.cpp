/*
 * Gives tests their Win32 groundwork: a list view to query, paths that suit the machine,
 * whole-file access, started programs and a per-program Wine version setting. Failures to create,
 * read, write or start something become std::runtime_error, with paths turned to UTF-8 for the
 * message. RunProgram builds on StartProgram, which uses ErrorText and FileExists to explain a
 * failed start. Windows, handles and the registry setting are tied to owning objects, so they go
 * when the test's scope ends.
 */
#include "support/WindowsProcess.h"

#include <commctrl.h>

#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/FilePathWin32.h"
#include "standin/WholeFile.h"

namespace test_support {

OwnListView::OwnListView(int width, int height) {
  // The list-view window class exists only once the common controls have registered it, so this
  // comes before the creation below.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // The parent lacks WS_VISIBLE, so nothing shows on screen. It alone needs an owner, since
  // destroying a window destroys its children.
  parent_.reset(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr));
  if (parent_ != nullptr) {
    listView_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_ICON, 0, 0, width, height, parent_.get(), nullptr,
                                nullptr, nullptr);
  }
  // Also reached when the parent failed, because listView_ then keeps its null.
  if (listView_ == nullptr) {
    throw std::runtime_error("cannot make a list view");
  }
}

namespace {

// Where the building machine's source tree stood, as CMake named it.
constexpr std::string_view kBuiltSourceRoot = PELMORA_SOURCE_ROOT;

// The value of an environment variable; empty when it is not set.
std::wstring EnvironmentValue(const wchar_t* name) {
  // With no buffer the call returns the size including the terminating null, while the second call
  // returns the length without it. For "D:\src" that is 7, then 6, and the resize drops the spare
  // character.
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

// What Windows says about an error code, on one line; empty when it knows no text.
std::string ErrorText(DWORD error) {
  wchar_t text[512]{};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, static_cast<DWORD>(std::size(text)), nullptr);
  // A failed lookup returns length 0, which makes an empty line.
  std::wstring line(text, length);
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r' || line.back() == L' ')) line.pop_back();
  return ToUtf8(line);
}

}  // namespace

std::string InSystemCodePage(std::string_view utf8, std::string_view shiftJis) {
  if (GetACP() == 932) return std::string(shiftJis);
  return pelmora::CodePageFromWide(ToWide(utf8), CP_ACP);
}

std::wstring WindowsPath(std::string_view path) {
  std::wstring wide = ToWide(path);
  const std::wstring sourceRoot = EnvironmentValue(L"PELMORA_SOURCE_ROOT");
  // The character after the root must be a slash, so that a sibling folder does not match. With
  // root "/b/src" and the variable "D:\src", "/b/src/a.txt" becomes "D:\src\a.txt", but
  // "/b/src2/a.txt" becomes "Z:\b\src2\a.txt".
  if (!sourceRoot.empty() && path.starts_with(kBuiltSourceRoot) &&
      (path.size() == kBuiltSourceRoot.size() || path[kBuiltSourceRoot.size()] == '/')) {
    wide = sourceRoot + ToWide(path.substr(kBuiltSourceRoot.size()));
  } else if (!wide.empty() && wide.front() == L'/') {
    wide.insert(0, L"Z:");
  }
  for (wchar_t& c : wide) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  return wide;
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string ReadFileBytes(const std::wstring& path) {
  // An existing empty file yields an empty string; only one that cannot be opened throws.
  std::optional<std::string> contents = standin::ReadWholeFile(pelmora::FileSystemPath(path));
  if (!contents) {
    throw std::runtime_error("cannot read " + ToUtf8(path));
  }
  return std::move(*contents);
}

void WriteFileBytes(const std::wstring& path, std::string_view bytes) {
  if (!standin::WriteWholeFile(pelmora::FileSystemPath(path), bytes)) {
    throw std::runtime_error("cannot write " + ToUtf8(path));
  }
}

// Paths of any length: the folders the tests unpack into may run past MAX_PATH.
bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(pelmora::FileSystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

StartedProgram StartProgram(const std::wstring& executable, const std::wstring& arguments,
                            const std::wstring& workingFolder) {
  // The quotes keep a path with spaces together as the program's first argument.
  std::wstring commandLine = L"\"" + executable + L"\"";
  if (!arguments.empty()) {
    commandLine += L" " + arguments;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, hence the mutable buffer.
  if (CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started) == FALSE) {
    // Read first, before later calls can replace the thread's last error.
    const DWORD error = GetLastError();
    std::string why = "cannot start \"" + ToUtf8(executable) + "\"";
    if (!workingFolder.empty()) why += " in \"" + ToUtf8(workingFolder) + "\"";
    why += ": Windows error " + std::to_string(error);
    if (const std::string text = ErrorText(error); !text.empty()) why += " (" + text + ")";
    if (!FileExists(executable)) why += "; no file stands at that path";
    throw std::runtime_error(why);
  }
  // Nothing waits on the program's first thread: its handle goes with this owner.
  const UniqueHandle firstThread(started.hThread);
  return StartedProgram{UniqueHandle(started.hProcess), started.dwProcessId};
}

DWORD RunProgram(const std::wstring& executable, const std::wstring& arguments, DWORD timeoutMs) {
  const UniqueHandle process = StartProgram(executable, arguments).process;
  if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
    // Closing the handle would leave the program running, so it is ended explicitly.
    TerminateProcess(process.get(), 1);
    throw std::runtime_error(ToUtf8(executable) + " did not end in time");
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.get(), &exitCode);
  return exitCode;
}

WineVersionOverride::WineVersionOverride(std::wstring executableName, const std::wstring& version)
    : key_(L"Software\\Wine\\AppDefaults\\" + std::move(executableName)) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    throw std::runtime_error("cannot make the registry key " + ToUtf8(key_));
  }
  // REG_SZ data is counted in bytes with its terminator: "win98" gives (5 + 1) * 2 = 12.
  const auto size = static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t));
  const LSTATUS status =
      RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()), size);
  // Closed before the status is checked, so both outcomes release the key.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    throw std::runtime_error("cannot set the Windows version for " + ToUtf8(key_));
  }
}

// Removes the executable's whole key, not just its Version value, so overlapping objects for one
// executable name would share and lose the same setting.
WineVersionOverride::~WineVersionOverride() { RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str()); }

}  // namespace test_support
