// pelmora-check: tries, on the desktop it runs on, everything that the program assumes
// about the shell, and puts every icon it moved back. A console program for testers:
//
//   pelmora-check [--yes] [--read-only] [--report FILE]
//
// The report goes to standard output and, with --report, into FILE (UTF-8 with a
// byte-order mark and CR LF, so that Notepad on every Windows shows it). Exit code 0 when
// no check failed, 1 when one did (or the command line was not understood, or the report
// file could not be written whole: standard error then says why), 2 when no desktop was
// found.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/CheckReport.h"
#include "check/DesktopChecksWin32.h"
#include "check/ModulesReportWin32.h"
#include "platform/DllSearchWin32.h"
#include "platform/FilePathWin32.h"
#include "platform/Services.h"
#include "platform/UniqueHandleWin32.h"
#include "platform/Utf16Win32.h"

namespace pelmora::check {

namespace {

// Set by Ctrl-C or Ctrl-Break; the checks stop at the next step and put the icons back.
std::atomic<bool> stopRequested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    stopRequested = true;
    // Handled: the process goes on, so that it can put back what it moved.
    return TRUE;
  }
  return FALSE;
}

constexpr char kUsage[] =
    "usage: pelmora-check [--yes] [--read-only] [--report FILE]\r\n"
    "  --yes        start at once, without asking\r\n"
    "  --read-only  read the icons only; move nothing\r\n"
    "  --report F   also write the report into the file F (UTF-8)\r\n";

constexpr char kWhatItDoes[] =
    "pelmora-check tries what Pelmora assumes about this desktop, and puts everything back:\r\n"
    "  - it reads every icon through the shell's folder view and through its list view;\r\n"
    "  - it saves the icons into temporary slots (never into Pelmora's Data folder);\r\n"
    "  - it moves one icon to a free place and back, and refreshes the desktop (as F5 does).\r\n"
    // デスクトップのアイコンを1つ動かして元に戻します。
    "\u30c7\u30b9\u30af\u30c8\u30c3\u30d7\u306e\u30a2\u30a4\u30b3\u30f3\u3092"
    "1\u3064\u52d5\u304b\u3057\u3066\u5143\u306b\u623b\u3057\u307e\u3059\u3002\r\n"
    // Enterで開始、Ctrl-Cで中止。
    "Press Enter to start, Ctrl-C to stop. / Enter\u3067\u958b\u59cb\u3001Ctrl-C\u3067\u4e2d\u6b62\u3002\r\n";

struct Arguments {
  bool yes = false;
  bool readOnly = false;
  std::optional<std::wstring> reportFile;
};

std::optional<Arguments> Parse(int count, wchar_t** words) {
  Arguments arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view word = words[i];
    if (word == L"--yes") {
      arguments.yes = true;
    } else if (word == L"--read-only") {
      arguments.readOnly = true;
    } else if (word == L"--report" && i + 1 < count) {
      arguments.reportFile = words[++i];
    } else {
      return std::nullopt;
    }
  }
  return arguments;
}

// Standard output or error: Unicode to a console, UTF-8 bytes to a file or a pipe.
class Stream {
 public:
  explicit Stream(DWORD which) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode) != FALSE;
  }
  void Write(std::string_view utf8) const {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE || utf8.empty()) {
      return;
    }
    DWORD written = 0;
    if (console_) {
      const std::wstring text = ToWide(utf8);
      ::WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
      ::WriteFile(handle_, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
  }

 private:
  HANDLE handle_;
  bool console_ = false;
};

// "Windows error N", as a line on standard error names a failure.
std::string WindowsErrorText(DWORD code) { return "Windows error " + std::to_string(code); }

// The report file, written line by line; the first write that fails is kept, and nothing
// more is written after it.
class ReportFile {
 public:
  explicit ReportFile(const std::wstring& path)
      : file_(::CreateFileW(FileSystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (!file_) {
      error_ = ::GetLastError();
    }
  }

  bool Opened() const { return static_cast<bool>(file_); }
  // The Windows error of the first failure; 0: none.
  DWORD Error() const { return error_; }

  void Write(std::string_view text) {
    if (!file_ || error_ != ERROR_SUCCESS) {
      return;
    }
    DWORD written = 0;
    if (::WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == FALSE ||
        written != text.size()) {
      // A short write without an error of its own counts as a failed one.
      const DWORD code = ::GetLastError();
      error_ = code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT;
    }
  }

  // Hands what the system still holds to the disk; true when every line reached it.
  bool Finish() {
    if (file_ && error_ == ERROR_SUCCESS && ::FlushFileBuffers(file_.get()) == FALSE) {
      const DWORD code = ::GetLastError();
      error_ = code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT;
    }
    return error_ == ERROR_SUCCESS;
  }

 private:
  UniqueFileHandle file_;
  DWORD error_ = ERROR_SUCCESS;
};

// Waits for Enter; false when the input ended or the user pressed Ctrl-C instead.
bool WaitForEnter() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    char byte = 0;
    DWORD read = 0;
    const bool got = ::ReadFile(input, &byte, 1, &read, nullptr) != FALSE && read == 1;
    // The handler runs on a thread of its own: a read that Ctrl-C ended may return first.
    if (!got) {
      ::Sleep(100);
    }
    if (stopRequested || !got) {
      return false;
    }
    if (byte == '\n') {
      return true;
    }
  }
}

// A folder of the check's own under the system's temporary folder, removed with the
// slots in it when the object goes.
class TemporarySlotFolder {
 public:
  TemporarySlotFolder() {
    // The temporary folder's path may run past MAX_PATH (a deep profile folder), so the
    // buffer grows to what the system asks for.
    std::wstring base(MAX_PATH + 1, L'\0');
    DWORD length = ::GetTempPathW(static_cast<DWORD>(base.size()), base.data());
    if (length > base.size()) {
      base.resize(length);
      length = ::GetTempPathW(static_cast<DWORD>(base.size()), base.data());
    }
    if (length == 0 || length >= base.size()) {
      return;
    }
    base.resize(length);
    const std::wstring stem = base + L"pelmora-check-" + std::to_wstring(CurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring candidate = stem;
      if (attempt > 0) {
        candidate += L'-';
        candidate += std::to_wstring(attempt);
      }
      if (::CreateDirectoryW(FileSystemPath(candidate).c_str(), nullptr) != FALSE) {
        path_ = std::move(candidate);
        return;
      }
    }
  }
  ~TemporarySlotFolder() { Remove(); }
  TemporarySlotFolder(const TemporarySlotFolder&) = delete;
  TemporarySlotFolder& operator=(const TemporarySlotFolder&) = delete;

  const std::wstring& Path() const { return path_; }

  // Deletes every file in the folder (the slots and any file a save left half-written),
  // then the folder; false when something stayed.
  bool Remove() {
    if (path_.empty()) {
      return true;
    }
    const std::wstring folder = FileSystemPath(path_);
    WIN32_FIND_DATAW found{};
    if (const UniqueFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &found)); search) {
      do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
          ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        }
      } while (::FindNextFileW(search.get(), &found) != FALSE);
    }
    if (::RemoveDirectoryW(folder.c_str()) == FALSE) {
      return false;
    }
    path_.clear();
    return true;
  }

 private:
  std::wstring path_;
};

int Run(int count, wchar_t** words) {
  const Stream out(STD_OUTPUT_HANDLE);
  const Stream error(STD_ERROR_HANDLE);
  const std::optional<Arguments> arguments = Parse(count, words);
  if (!arguments) {
    error.Write(kUsage);
    return kExitFailed;
  }
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);

  std::optional<ReportFile> reportFile;
  if (arguments->reportFile) {
    reportFile.emplace(*arguments->reportFile);
    if (!reportFile->Opened()) {
      error.Write("pelmora-check: cannot write the report file " + ToUtf8(*arguments->reportFile) + " (" +
                  WindowsErrorText(reportFile->Error()) + ")\r\n");
      return kExitFailed;
    }
    // Notepad on every Windows takes a UTF-8 file with a byte-order mark for UTF-8.
    reportFile->Write("\xEF\xBB\xBF");
  }
  // Writes a line of the report to both places.
  const auto writeLine = [&](const std::string& line) {
    const std::string text = line + "\r\n";
    out.Write(text);
    if (reportFile) {
      reportFile->Write(text);
    }
  };

  if (!arguments->yes) {
    out.Write(kWhatItDoes);
    if (!WaitForEnter()) {
      out.Write("Stopped: nothing was done.\r\n");
      return kExitFailed;
    }
  }

  TemporarySlotFolder folder;
  Report report([&](const ReportLine& line) { writeLine(Report::TextOf(line)); });
  CheckSettings settings;
  settings.readOnly = arguments->readOnly;
  settings.slotFolder = ToUtf16Units(folder.Path());
  settings.stop = &stopRequested;
  bool desktopFound = false;
  if (folder.Path().empty()) {
    report.Add(Verdict::Fail, "system", "no temporary folder could be made for the check's slots");
  } else {
    // The program's own services: the checks ask nothing process-wide for themselves.
    const CheckServices services{PlatformFileServices(), PlatformUserServices(), PlatformCodePage()};
    desktopFound = RunDesktopChecks(report, settings, services);
  }
  // After the checks, with whatever they made the system load.
  report.Add(Verdict::Info, "modules", ModulesReport());
  if (!folder.Remove()) {
    report.Add(Verdict::Info, "temporary-folder", "could not be deleted: " + ToUtf8(folder.Path()));
  }
  writeLine(report.Totals());
  const int exitCode = report.ExitCode(desktopFound);
  // A report cut short is no report: the run fails, whatever the checks found.
  if (reportFile && !reportFile->Finish()) {
    error.Write("pelmora-check: the report file " + ToUtf8(*arguments->reportFile) + " could not be written whole (" +
                WindowsErrorText(reportFile->Error()) + ")\r\n");
    return exitCode == kExitAllHeld ? kExitFailed : exitCode;
  }
  return exitCode;
}

}  // namespace

}  // namespace pelmora::check

int wmain(int count, wchar_t** words) {
  // Before anything can load a DLL: none from the check's own folder.
  pelmora::RestrictDllSearch();
  return pelmora::check::Run(count, words);
}
