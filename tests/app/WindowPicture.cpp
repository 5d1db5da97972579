// Takes a picture of a program's own window, whatever stands in front of it: starts the
// program in its own folder, waits for its window, has the window render itself into a
// bitmap (PrintWindow, the whole content as the desktop composes it from Windows 8.1 on),
// checks the picture and writes it as a PNG file, then closes the program. Run by
// scripts/windows-side.sh, on the Windows runners and here under Wine.
//
// Usage: window_picture PROGRAM PICTURE
//
// Prints the window's size and place, how many colours the picture holds and which
// windows stand in front of the window. Exit code 0 when the picture was taken, checked
// and written; 1 when not, saying why; 2 for a wrong command line.

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "standin/WholeFile.h"
#include "support/RemoteWindow.h"
#include "support/WindowsProcess.h"

namespace {

using test_support::ToUtf8;

constexpr DWORD kWindowWaitMs = 30000;
// PW_RENDERFULLCONTENT: the window as the desktop composes it (Windows 8.1 and later; older
// systems refuse the flag, and then the window draws itself).
constexpr UINT kRenderFullContent = 0x2;

struct Picture {
  int width = 0;
  int height = 0;
  // Top-down rows of 32-bit pixels, blue, green, red and an unused byte.
  std::vector<std::uint32_t> pixels;
};

struct GdiDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;
struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

// Puts a bitmap into a device context for as long as it lives.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchMainWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The process's first visible top-level window without an owner, once it shows.
HWND WaitForMainWindow(const test_support::StartedProgram& program) {
  const ULONGLONG deadline = GetTickCount64() + kWindowWaitMs;
  while (GetTickCount64() < deadline) {
    WindowSearch search{program.processId, nullptr};
    EnumWindows(MatchMainWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      return search.found;
    }
    if (WaitForSingleObject(program.process.get(), 200) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(program.process.get(), &code);
      throw std::runtime_error("the program ended with exit code " + std::to_string(code) +
                               " before its window appeared");
    }
  }
  throw std::runtime_error("the program showed no window within " + std::to_string(kWindowWaitMs / 1000) + " seconds");
}

SIZE SizeOf(const RECT& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }

std::string TextOf(HWND window) {
  std::array<wchar_t, 256> text{};
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return ToUtf8(std::wstring(text.data(), static_cast<std::size_t>(std::max(length, 0))));
}

// Whether the desktop keeps a window out of sight although it counts as visible (the
// hidden windows of Windows 10's apps); asked where the system has the question.
bool Cloaked(HWND window) {
  using GetAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
  static const HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
  const auto getAttribute = dwm != nullptr ? reinterpret_cast<GetAttributeFunction>(reinterpret_cast<void (*)()>(
                                                 GetProcAddress(dwm, "DwmGetWindowAttribute")))
                                           : nullptr;
  constexpr DWORD kCloaked = 14;  // DWMWA_CLOAKED
  DWORD cloaked = 0;
  return getAttribute != nullptr && SUCCEEDED(getAttribute(window, kCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

// The visible windows above this one that cover part of it, by class and title.
std::string WindowsInFront(HWND window) {
  RECT own{};
  GetWindowRect(window, &own);
  std::string listed;
  int count = 0;
  for (HWND above = GetWindow(window, GW_HWNDPREV); above != nullptr; above = GetWindow(above, GW_HWNDPREV)) {
    RECT rect{};
    RECT common{};
    if (!IsWindowVisible(above) || Cloaked(above) || !GetWindowRect(above, &rect) ||
        !IntersectRect(&common, &own, &rect)) {
      continue;
    }
    if (++count <= 3) {
      listed += (listed.empty() ? "" : ", ") + ToUtf8(test_support::ClassOf(above)) + " \"" + TextOf(above) + "\"";
    }
  }
  if (count == 0) {
    return "nothing in front of it";
  }
  return "in front of it: " + listed + (count > 3 ? " and " + std::to_string(count - 3) + " more" : "");
}

// How a picture is taken: the window renders itself into the bitmap (PrintWindow), or its
// own drawing surface is copied (BitBlt from its window DC), which keeps the window's
// pixels also where another window covers it where the system keeps a surface per window
// (Wine does; its PrintWindow draws no more than the background).
enum class Way { PrintWindow, OwnSurface };

// The window as it renders itself, at its own size.
Picture TakePicture(HWND window, Way way) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) {
    throw std::runtime_error("the window has no rectangle");
  }
  const SIZE size = SizeOf(rect);
  if (size.cx <= 0 || size.cy <= 0) {
    throw std::runtime_error("the window has no area");
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.cx;
  // Negative: rows from the top down.
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const UniqueDc dc(CreateCompatibleDC(nullptr));
  if (!bitmap || !dc || bits == nullptr) {
    throw std::runtime_error("no bitmap of " + std::to_string(size.cx) + " x " + std::to_string(size.cy));
  }
  {
    const SelectedObject selected(dc.get(), bitmap.get());
    if (way == Way::PrintWindow) {
      if (!PrintWindow(window, dc.get(), kRenderFullContent) && !PrintWindow(window, dc.get(), 0)) {
        throw std::runtime_error("PrintWindow failed, error " + std::to_string(GetLastError()));
      }
    } else {
      const HDC own = GetWindowDC(window);
      const bool copied = own != nullptr && BitBlt(dc.get(), 0, 0, size.cx, size.cy, own, 0, 0, SRCCOPY);
      if (own != nullptr) {
        ReleaseDC(window, own);
      }
      if (!copied) {
        throw std::runtime_error("the window's own surface could not be copied, error " +
                                 std::to_string(GetLastError()));
      }
    }
    GdiFlush();
  }
  // The picture holds the window at the size it had throughout.
  RECT after{};
  GetWindowRect(window, &after);
  const SIZE now = SizeOf(after);
  if (now.cx != size.cx || now.cy != size.cy) {
    throw std::runtime_error("the window changed its size from " + std::to_string(size.cx) + " x " +
                             std::to_string(size.cy) + " to " + std::to_string(now.cx) + " x " +
                             std::to_string(now.cy) + " while it was taken");
  }
  Picture picture{size.cx, size.cy, {}};
  const auto* first = static_cast<const std::uint32_t*>(bits);
  picture.pixels.assign(first, first + static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
  return picture;
}

// The number of different colours, counted up to limit.
std::size_t ColoursOf(const Picture& picture, std::size_t limit) {
  std::unordered_set<std::uint32_t> colours;
  for (const std::uint32_t pixel : picture.pixels) {
    colours.insert(pixel & 0xFFFFFFu);
    if (colours.size() >= limit) {
      break;
    }
  }
  return colours.size();
}

// ---- PNG: 8-bit RGB, the image data in stored (uncompressed) deflate blocks ----

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) {
        c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      }
      entries[n] = c;
    }
    return entries;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  }
  return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

std::vector<std::uint8_t> PngOf(const Picture& picture) {
  // Each row: filter type 0 (none), then red, green and blue of every pixel.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(picture.height) * (1 + 3 * static_cast<std::size_t>(picture.width)));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      raw.push_back(static_cast<std::uint8_t>(pixel >> 16));
      raw.push_back(static_cast<std::uint8_t>(pixel >> 8));
      raw.push_back(static_cast<std::uint8_t>(pixel));
    }
  }
  // zlib: header, stored blocks of at most 65535 bytes, the Adler-32 of the raw data.
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  for (std::size_t offset = 0; offset < raw.size() || offset == 0;) {
    const std::size_t length = std::min<std::size_t>(65535, raw.size() - offset);
    const bool last = offset + length == raw.size();
    zlib.push_back(last ? 1 : 0);
    zlib.push_back(static_cast<std::uint8_t>(length));
    zlib.push_back(static_cast<std::uint8_t>(length >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~length));
    zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
    if (last) {
      break;
    }
  }
  PutBigEndian(zlib, (b << 16) | a);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(picture.width));
  PutBigEndian(header, static_cast<std::uint32_t>(picture.height));
  // 8 bits per sample, colour type 2 (RGB), deflate, no filter method choice, no interlace.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  return png;
}

// Asks the program to close its window, and ends it when it does not within 10 seconds.
void Close(const test_support::StartedProgram& program, HWND window) {
  if (window != nullptr) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(program.process.get(), 10000) != WAIT_OBJECT_0) {
    TerminateProcess(program.process.get(), 1);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_picture PROGRAM PICTURE\n");
    return 2;
  }
  const std::wstring programPath = argv[1];
  const std::wstring picturePath = argv[2];
  // Physical pixels, whatever the display's scale.
  SetProcessDPIAware();
  const std::wstring folder = programPath.substr(0, programPath.find_last_of(L"\\/"));
  test_support::StartedProgram program;
  HWND window = nullptr;
  try {
    program = test_support::StartProgram(programPath, L"", folder);
    window = WaitForMainWindow(program);
    // The window paints itself once it is shown.
    Sleep(1000);
    const std::string inFront = WindowsInFront(window);
    // A window that did not render itself leaves the bitmap one colour.
    const char* taken = "by PrintWindow";
    Picture picture = TakePicture(window, Way::PrintWindow);
    std::size_t colours = ColoursOf(picture, 1000);
    if (colours < 2) {
      taken = "from the window's own surface (PrintWindow gave one colour)";
      picture = TakePicture(window, Way::OwnSurface);
      colours = ColoursOf(picture, 1000);
    }
    // The window's own size, against which scripts/windows-side.sh checks the picture's file.
    RECT rect{};
    GetWindowRect(window, &rect);
    const SIZE size = SizeOf(rect);
    std::printf("window \"%s\", %ld x %ld at (%ld, %ld); %s\n", TextOf(window).c_str(), size.cx, size.cy, rect.left,
                rect.top, inFront.c_str());
    if (colours < 2) {
      throw std::runtime_error("the picture is one colour: the window did not render itself");
    }
    const std::vector<std::uint8_t> png = PngOf(picture);
    if (!standin::WriteWholeFile(picturePath,
                                 std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
      throw std::runtime_error("the picture could not be written to " + ToUtf8(picturePath));
    }
    std::printf("picture %d x %d taken %s, %s%zu colours: %s\n", picture.width, picture.height, taken,
                colours >= 1000 ? "at least " : "", colours, ToUtf8(picturePath).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "no picture of the window: %s\n", error.what());
    if (program.process) {
      Close(program, window);
    }
    return 1;
  }
  Close(program, window);
  return 0;
}
