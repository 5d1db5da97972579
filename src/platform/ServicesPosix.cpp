// The services on POSIX systems, where the native tests run. The core builds Windows
// paths, so a backslash counts as a path separator here.

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Services.h"
#include "platform/Transfer.h"

namespace pelmora {

namespace {

// The UTF-16 path in the file system's UTF-8.
std::string ToPosixPath(std::u16string path) {
  for (char16_t& c : path) {
    if (c == u'\\') {
      c = u'/';
    }
  }
  return std::filesystem::path(path).string();
}

// Owns one file descriptor.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// One read or write, made again where a signal interrupted it: how many bytes it moved,
// 0 on an error or at the end of the file.
template <typename Call>
std::size_t Moved(Call call) {
  ssize_t n = 0;
  do {
    n = call();
  } while (n < 0 && errno == EINTR);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

class PosixFile final : public OpenFile {
 public:
  explicit PosixFile(UniqueFd fd) : fd_(std::move(fd)) {}

  std::size_t Read(std::span<std::byte> out) override {
    return TransferInSteps(out.size(), [this, out](std::size_t done, std::size_t left) {
      return Moved([&] { return ::read(fd_.Get(), out.data() + done, left); });
    });
  }

  bool Write(std::span<const std::byte> data) override {
    return TransferInSteps(data.size(), [this, data](std::size_t done, std::size_t left) {
             return Moved([&] { return ::write(fd_.Get(), data.data() + done, left); });
           }) == data.size();
  }

  bool Seek(std::uint64_t offset) override { return ::lseek(fd_.Get(), static_cast<off_t>(offset), SEEK_SET) >= 0; }

  bool Flush() override { return ::fsync(fd_.Get()) == 0; }

  std::optional<LocalTimeStamp> LastWriteTime() override {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) {
      return std::nullopt;
    }
    const std::time_t seconds = info.st_mtime;
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
      return std::nullopt;
    }
    // The listing's resolution is two seconds: an odd second counts as the one below.
    return LocalTimeStamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour,        local.tm_min,     local.tm_sec & ~1};
  }

 private:
  UniqueFd fd_;
};

class PosixFileServices final : public FileServices {
 public:
  bool Exists(const std::u16string& path) override {
    struct stat info {};
    return ::stat(ToPosixPath(path).c_str(), &info) == 0;
  }

  // There are no hidden or system attributes here: any entry counts.
  bool FolderEntryExists(const std::u16string& path) override { return Exists(path); }

  bool MakeFolder(const std::u16string& path) override { return ::mkdir(ToPosixPath(path).c_str(), 0777) == 0; }

  std::unique_ptr<OpenFile> OpenForReading(const std::u16string& path) override {
    UniqueFd fd(::open(ToPosixPath(path).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // A folder opens for reading here, but not on Windows: refuse it the same way.
    if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      return nullptr;
    }
    return std::make_unique<PosixFile>(std::move(fd));
  }

  std::unique_ptr<OpenFile> CreateForWriting(const std::u16string& path) override {
    UniqueFd fd(::open(ToPosixPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd) {
      return nullptr;
    }
    return std::make_unique<PosixFile>(std::move(fd));
  }

  bool MoveReplacing(const std::u16string& from, const std::u16string& to) override {
    const std::string target = ToPosixPath(to);
    if (::rename(ToPosixPath(from).c_str(), target.c_str()) != 0) {
      return false;
    }
    // The new name should reach the disk as the file's bytes already did. The
    // replacement has happened either way, so this step cannot fail it.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    if (UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) {
      ::fsync(dir.Get());
    }
    return true;
  }

  bool RemoveFile(const std::u16string& path) override { return ::unlink(ToPosixPath(path).c_str()) == 0; }
};

class PosixUserServices final : public UserServices {
 public:
  // No window system to ask: the message goes to the error output.
  void ShowMessage(std::string_view text, std::string_view caption, MessageButtons) override {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
  }

  // A headless run has no display; this is the size the Windows tests' virtual desktop has.
  ScreenSize GetScreenSize() override { return {1024, 768}; }
};

}  // namespace

FileServices& PlatformFileServices() {
  static PosixFileServices services;
  return services;
}

UserServices& PlatformUserServices() {
  static PosixUserServices services;
  return services;
}

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

const CodePage& PlatformCodePage() {
  // There is no system code page here: the one the program is made for stands in for it,
  // read by the C library's own converter.
  class ShiftJis final : public CodePage {
   public:
    std::u16string ToUtf16(std::string_view bytes) const override {
      const std::unique_ptr<void, IconvCloser> converter(::iconv_open("UTF-16LE", "CP932"));
      if (converter.get() == reinterpret_cast<void*>(-1) || bytes.empty()) {
        return {};
      }
      std::string in(bytes);
      std::string out(in.size() * 4 + 4, '\0');
      char* inAt = in.data();
      std::size_t inLeft = in.size();
      char* outAt = out.data();
      std::size_t outLeft = out.size();
      std::u16string text;
      while (inLeft > 0) {
        if (::iconv(converter.get(), &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1)) {
          break;
        }
        // A byte that is not valid here reads as the replacement character, as on Windows.
        AppendUnits(out.data(), outAt, text);
        outAt = out.data();
        outLeft = out.size();
        text.push_back(u'\uFFFD');
        ++inAt;
        --inLeft;
      }
      AppendUnits(out.data(), outAt, text);
      return text;
    }
    std::string FromUtf16(std::u16string_view text) const override {
      const std::unique_ptr<void, IconvCloser> converter(::iconv_open("CP932", "UTF-16LE"));
      if (converter.get() == reinterpret_cast<void*>(-1) || text.empty()) {
        return {};
      }
      std::string in;
      for (const char16_t unit : text) {
        in.push_back(static_cast<char>(unit & 0xFF));
        in.push_back(static_cast<char>(unit >> 8));
      }
      std::string bytes;
      std::string out(text.size() * 2 + 2, '\0');
      char* inAt = in.data();
      std::size_t inLeft = in.size();
      while (inLeft > 0) {
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        const bool whole = ::iconv(converter.get(), &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
        bytes.append(out.data(), outAt);
        if (whole) {
          break;
        }
        // A code unit that the code page cannot spell becomes its default character, as on
        // Windows: each half of a surrogate pair a "?" of its own.
        bytes.push_back('?');
        inAt += 2;
        inLeft -= 2;
      }
      return bytes;
    }

   private:
    struct IconvCloser {
      void operator()(void* converter) const noexcept {
        if (converter != reinterpret_cast<void*>(-1)) {
          ::iconv_close(static_cast<iconv_t>(converter));
        }
      }
    };
    static void AppendUnits(const char* from, const char* to, std::u16string& text) {
      for (const char* at = from; at + 1 < to; at += 2) {
        text.push_back(
            static_cast<char16_t>(static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8)));
      }
    }
  };
  static const ShiftJis codePage;
  return codePage;
}

}  // namespace pelmora
