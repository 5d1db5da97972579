// The services on Windows: the wide file functions, so that a path may hold any character
// and run to any length, the Unicode message box for the program's own texts, and the
// system code page as the system reads it.

#include <windows.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "platform/FilePathWin32.h"
#include "platform/ScreenMetricsWin32.h"
#include "platform/Services.h"
#include "platform/Transfer.h"
#include "platform/UniqueHandleWin32.h"
#include "platform/Utf16Win32.h"

namespace pelmora {

namespace {

std::wstring SystemPath(const std::u16string& path) { return FileSystemPath(ToWideUnits(path)); }

// The directory entry that a search on the full path finds, if any.
bool FindEntry(const std::u16string& path, WIN32_FIND_DATAW& found) {
  // The search itself is of no further use: it ends when this owner goes.
  const UniqueFindHandle search(::FindFirstFileW(SystemPath(path).c_str(), &found));
  return static_cast<bool>(search);
}

// Chunks small enough for the DWORD counts of ReadFile and WriteFile.
constexpr std::size_t kMaxChunk = std::numeric_limits<DWORD>::max() / 2;

class Win32File final : public OpenFile {
 public:
  explicit Win32File(UniqueFileHandle handle) : handle_(std::move(handle)) {}

  std::size_t Read(std::span<std::byte> out) override {
    return TransferInSteps(out.size(), [this, out](std::size_t done, std::size_t left) -> std::size_t {
      DWORD got = 0;
      const auto want = static_cast<DWORD>(std::min(left, kMaxChunk));
      return ::ReadFile(handle_.get(), out.data() + done, want, &got, nullptr) ? got : 0;
    });
  }

  bool Write(std::span<const std::byte> data) override {
    return TransferInSteps(data.size(), [this, data](std::size_t done, std::size_t left) -> std::size_t {
             DWORD written = 0;
             const auto want = static_cast<DWORD>(std::min(left, kMaxChunk));
             return ::WriteFile(handle_.get(), data.data() + done, want, &written, nullptr) ? written : 0;
           }) == data.size();
  }

  bool Seek(std::uint64_t offset) override {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(handle_.get(), distance, nullptr, FILE_BEGIN) != 0;
  }

  bool Flush() override { return ::FlushFileBuffers(handle_.get()) != 0; }

  std::optional<LocalTimeStamp> LastWriteTime() override {
    FILETIME written{};
    FILETIME local{};
    if (!::GetFileTime(handle_.get(), nullptr, nullptr, &written) || !::FileTimeToLocalFileTime(&written, &local)) {
      return std::nullopt;
    }
    SYSTEMTIME fields{};
    if (!::FileTimeToSystemTime(&local, &fields)) {
      return std::nullopt;
    }
    // The MS-DOS format holds the years 1980 to 2107; not every system's conversion
    // refuses the others, so they are kept away from it.
    WORD dosDate = 0;
    WORD dosTime = 0;
    if (fields.wYear >= 1980 && fields.wYear <= 2107 && ::FileTimeToDosDateTime(&local, &dosDate, &dosTime)) {
      return LocalTimeStamp{1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F,
                            dosTime >> 11,         (dosTime >> 5) & 0x3F, 2 * (dosTime & 0x1F)};
    }
    // Outside those years: the local time itself at the same two-second resolution.
    return LocalTimeStamp{fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute, fields.wSecond & ~1};
  }

 private:
  UniqueFileHandle handle_;
};

class Win32FileServices final : public FileServices {
 public:
  bool Exists(const std::u16string& path) override {
    WIN32_FIND_DATAW found{};
    return FindEntry(path, found);
  }

  bool FolderEntryExists(const std::u16string& path) override {
    WIN32_FIND_DATAW found{};
    if (!FindEntry(path, found)) {
      return false;
    }
    const DWORD attributes = found.dwFileAttributes;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
  }

  bool MakeFolder(const std::u16string& path) override {
    return ::CreateDirectoryW(SystemPath(path).c_str(), nullptr) != 0;
  }

  std::unique_ptr<OpenFile> OpenForReading(const std::u16string& path) override {
    UniqueFileHandle handle(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      return nullptr;
    }
    return std::make_unique<Win32File>(std::move(handle));
  }

  std::unique_ptr<OpenFile> CreateForWriting(const std::u16string& path) override {
    UniqueFileHandle handle(::CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      return nullptr;
    }
    return std::make_unique<Win32File>(std::move(handle));
  }

  bool MoveReplacing(const std::u16string& from, const std::u16string& to) override {
    return ::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool RemoveFile(const std::u16string& path) override { return ::DeleteFileW(SystemPath(path).c_str()) != 0; }
};

class Win32UserServices final : public UserServices {
 public:
  explicit Win32UserServices(const ScreenMetricsFunctions& functions) : screen_(functions) {}

  void ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons) override {
    const std::wstring wideText = ToWide(text);
    const std::wstring wideCaption = ToWide(caption);
    // Owned by the thread's active window, so that the program's windows wait for it.
    ::MessageBoxW(::GetActiveWindow(), wideText.c_str(), wideCaption.c_str(),
                  buttons == MessageButtons::OkCancel ? MB_OKCANCEL : MB_OK);
  }

  // In physical pixels: what the slot files store, the listing shows and a load moves by.
  ScreenSize GetScreenSize() override { return screen_.Size(); }
  ScreenQueryScope HoldScreenQueries() override { return screen_.Hold(); }

 private:
  PhysicalScreen screen_;
};

}  // namespace

FileServices& PlatformFileServices() {
  static Win32FileServices services;
  return services;
}

std::unique_ptr<UserServices> MakeWin32UserServices(const ScreenMetricsFunctions& functions) {
  return std::make_unique<Win32UserServices>(functions);
}

UserServices& PlatformUserServices() {
  // The system's functions are looked up once, when the services are first used.
  static Win32UserServices services(SystemScreenMetricsFunctions());
  return services;
}

std::uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }

const CodePage& PlatformCodePage() {
  // The system code page (CP_ACP), as the system itself reads it.
  class SystemCodePage final : public CodePage {
   public:
    std::u16string ToUtf16(std::string_view bytes) const override {
      return ToUtf16Units(WideFromCodePage(bytes, CP_ACP).value_or(std::wstring()));
    }
    std::string FromUtf16(std::u16string_view text) const override {
      return CodePageFromWide(ToWideUnits(text), CP_ACP);
    }
  };
  static const SystemCodePage codePage;
  return codePage;
}

}  // namespace pelmora
