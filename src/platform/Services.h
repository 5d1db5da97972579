#pragma once

// The platform services that the portable core needs: files, the message box, the
// screen size and the system code page. The Win32 implementation is the program's; the
// POSIX one serves the native tests. Whoever uses them is handed them; tests hand in their
// own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelmora {

// Local date and time of a file's last writing, at the two-second resolution of the
// MS-DOS date format where that format can express it.
struct LocalTimeStamp {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A file opened by FileServices; closed when the object goes.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // Reads up to out.size() bytes; returns how many arrived (fewer only at the end or on failure).
  virtual std::size_t Read(std::span<std::byte> out) = 0;
  // Writes every byte or reports failure.
  virtual bool Write(std::span<const std::byte> data) = 0;
  virtual bool Seek(std::uint64_t offset) = 0;
  // Pushes what was written through to the disk.
  virtual bool Flush() = 0;
  // The time of last writing in local time; empty when the platform cannot tell it.
  virtual std::optional<LocalTimeStamp> LastWriteTime() = 0;
};

// Paths are UTF-16, so that a folder's name may hold any character and run to any length
// the system allows.
class FileServices {
 public:
  virtual ~FileServices() = default;
  // Whether a file or a folder of that name exists (a search on the full path).
  virtual bool Exists(const std::u16string& path) = 0;
  // Whether a folder, or a file that is neither hidden nor system, stands under that name.
  virtual bool FolderEntryExists(const std::u16string& path) = 0;
  // Makes the last component of path as a folder.
  virtual bool MakeFolder(const std::u16string& path) = 0;
  // Opens an existing file for reading bytes; null when it cannot be opened.
  virtual std::unique_ptr<OpenFile> OpenForReading(const std::u16string& path) = 0;
  // Creates a file for writing bytes, or cuts an existing one to length 0; null on failure.
  virtual std::unique_ptr<OpenFile> CreateForWriting(const std::u16string& path) = 0;
  // Puts from in place of to, replacing to if it exists, in one step.
  virtual bool MoveReplacing(const std::u16string& from, const std::u16string& to) = 0;
  virtual bool RemoveFile(const std::u16string& path) = 0;
};

enum class MessageButtons { Ok = 0, OkCancel = 1 };

struct ScreenSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// What a user service keeps set up for a run of screen-size questions; it puts the thread
// back as it was when it goes.
class ScreenQuerySetup {
 public:
  virtual ~ScreenQuerySetup() = default;
};

// Held across a run of GetScreenSize calls (see UserServices::HoldScreenQueries). Empty
// where the service needs nothing set up.
using ScreenQueryScope = std::unique_ptr<ScreenQuerySetup>;

// The program's texts are UTF-8 here; the Win32 side shows them through the Unicode functions.
class UserServices {
 public:
  virtual ~UserServices() = default;
  // A modal message box; its answer is of no use to any caller.
  virtual void ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons) = 0;
  // The primary display's size at this moment, in physical pixels whatever the scaling.
  virtual ScreenSize GetScreenSize() = 0;
  // Sets the thread up once for the GetScreenSize calls made while the returned scope
  // lives, so that each of them only asks; a load asks at every move and would otherwise
  // pay for the set-up each time. The answers are the same with or without the scope.
  virtual ScreenQueryScope HoldScreenQueries() { return nullptr; }
};

// The system code page, in which icon labels are 8-bit texts.
class CodePage {
 public:
  virtual ~CodePage() = default;
  // The bytes read in the code page, as UTF-16.
  virtual std::u16string ToUtf16(std::string_view bytes) const = 0;
  // The text in the code page; what it cannot spell becomes its default character ("?").
  virtual std::string FromUtf16(std::u16string_view text) const = 0;
};

// The platform's own services.
FileServices& PlatformFileServices();
UserServices& PlatformUserServices();
// On Windows the system's own code page, whichever it is; natively Shift_JIS (code page
// 932), the code page the program is made for and the tests under Wine run with.
const CodePage& PlatformCodePage();

// This process's id, so that names of temporary files differ between copies of the
// program that run at the same time.
std::uint32_t CurrentProcessId();

}  // namespace pelmora
