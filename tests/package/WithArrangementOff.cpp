// Runs a program with the desktop's own arrangement of its icons turned off, and turns it
// back on when the program has ended, on every path: scripts/windows-side.sh runs the
// check so on a throw-away desktop, so that a desktop that arranges itself still gets its
// icons moved instead of a skip. The program's standard handles are this one's.
//
//   with_arrangement_off SECONDS PROGRAM [ARGUMENTS...]
//
// The program's exit code; 4 when the desktop's folder view cannot be reached, its
// arrangement cannot be turned off, the program cannot start or does not end within
// SECONDS (it is then ended); 2 for a wrong command line.

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/UniqueHandleWin32.h"
#include "platform/Utf16Win32.h"
#include "support/DesktopArrangement.h"

namespace {

constexpr int kNotRun = 4;
// How long the desktop may take to serve its folder view.
constexpr DWORD kReachTimeoutMs = 30000;

// The command line after its first n words, as Windows splits words for a program's
// arguments (a word in double quotes may hold spaces).
const wchar_t* AfterWords(const wchar_t* line, int n) {
  for (int word = 0; word < n; ++word) {
    while (*line == L' ' || *line == L'\t') ++line;
    bool quoted = false;
    while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
      if (*line == L'"') quoted = !quoted;
      ++line;
    }
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

void Inheritable(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
}

int RunWithArrangementOff(DWORD seconds, std::wstring commandLine) {
  const test_support::DesktopFolderView view = test_support::ReachDesktopFolderViewWithin(kReachTimeoutMs);
  const test_support::ArrangementOffForTheRun arrangement(view);

  Inheritable(STD_INPUT_HANDLE);
  Inheritable(STD_OUTPUT_HANDLE);
  Inheritable(STD_ERROR_HANDLE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  std::fflush(stdout);
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started) ==
      FALSE) {
    std::fprintf(stderr, "with_arrangement_off: cannot start %s: Windows error %lu\n",
                 pelmora::ToUtf8(commandLine).c_str(), GetLastError());
    return kNotRun;
  }
  const pelmora::UniqueHandle process(started.hProcess);
  const pelmora::UniqueHandle thread(started.hThread);
  if (WaitForSingleObject(process.get(), seconds * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), kNotRun);
    WaitForSingleObject(process.get(), 5000);
    std::fprintf(stderr, "with_arrangement_off: the program did not end within %lu s and was ended\n", seconds);
    return kNotRun;
  }
  DWORD exitCode = kNotRun;
  GetExitCodeProcess(process.get(), &exitCode);
  return static_cast<int>(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  const long seconds = argc >= 3 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: with_arrangement_off SECONDS PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::fprintf(stderr, "with_arrangement_off: COM does not start\n");
    return kNotRun;
  }
  int code = kNotRun;
  try {
    code = RunWithArrangementOff(static_cast<DWORD>(seconds), AfterWords(GetCommandLineW(), 2));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "with_arrangement_off: %s\n", e.what());
  }
  CoUninitialize();
  return code;
}
