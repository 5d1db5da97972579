// The picture of pelmora.exe's window that scripts/windows-side.sh takes (window_picture):
// the window's own picture at the window's size, also while another window covers it, in
// a PNG file that Windows' own decoder (WIC) reads.

#include <windows.h>

#include <gtest/gtest.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/ComWin32.h"
#include "support/PelmoraProcess.h"
#include "support/WindowsProcess.h"

namespace pelmora {

namespace {

using Microsoft::WRL::ComPtr;

// The cover's colour, which the program's window shows nowhere.
constexpr COLORREF kCoverColour = RGB(255, 0, 255);

// A topmost window over the whole virtual screen, painted in kCoverColour, on a thread of
// its own that answers its messages while the test waits for a program; gone with its
// owner.
class Cover {
 public:
  Cover() {
    thread_ = std::thread([this] { Run(); });
    while (!ready_.load()) {
      Sleep(10);
    }
  }
  ~Cover() {
    PostThreadMessageW(threadId_.load(), WM_QUIT, 0, 0);
    thread_.join();
  }
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

  bool Shown() const { return shown_.load(); }

 private:
  void Run() {
    threadId_ = GetCurrentThreadId();
    const HBRUSH brush = CreateSolidBrush(kCoverColour);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = brush;
    windowClass.lpszClassName = L"PelmoraPictureCover";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, windowClass.lpszClassName, L"cover", WS_POPUP | WS_VISIBLE,
        GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
        GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr, windowClass.hInstance, nullptr);
    shown_ = window != nullptr;
    if (window != nullptr) {
      UpdateWindow(window);
    }
    ready_ = true;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      DispatchMessageW(&message);
    }
    if (window != nullptr) {
      DestroyWindow(window);
    }
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
    DeleteObject(brush);
  }

  std::thread thread_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<bool> ready_{false};
  std::atomic<bool> shown_{false};
};

struct Decoded {
  UINT width = 0;
  UINT height = 0;
  // 32-bit pixels: blue, green, red, alpha.
  std::vector<std::uint32_t> pixels;
};

// The picture as Windows' own imaging decoder reads it.
Decoded DecodeWithWic(const std::wstring& path) {
  Decoded decoded;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&decoded.width, &decoded.height)) ||
      FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    ADD_FAILURE() << "WIC could not read the picture";
    return {};
  }
  decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
  if (FAILED(converter->CopyPixels(nullptr, decoded.width * 4, static_cast<UINT>(decoded.pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(decoded.pixels.data())))) {
    ADD_FAILURE() << "WIC could not give the picture's pixels";
    return {};
  }
  return decoded;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

TEST(WindowPicture, ShowsTheProgramsOwnWindowAtItsSizeWhileAnotherWindowCoversIt) {
  const ComApartment com(COINIT_APARTMENTTHREADED);
  const test_support::TemporaryFolder folder;
  const std::wstring program = folder.File(L"pelmora.exe");
  ASSERT_TRUE(CopyFileW(test_support::PelmoraProcess::Executable().c_str(), program.c_str(), FALSE));
  const std::wstring picture = folder.File(L"pelmora-window.png");

  const Cover cover;
  ASSERT_TRUE(cover.Shown());
  EXPECT_EQ(test_support::RunProgram(test_support::WindowsPath(PELMORA_WINDOW_PICTURE_EXE),
                                     Quoted(program) + L" " + Quoted(picture), 120000),
            0u);

  const Decoded decoded = DecodeWithWic(picture);
  // The program's main window is 284 x 249 (the window tests hold it to that).
  EXPECT_EQ(decoded.width, 284u);
  EXPECT_EQ(decoded.height, 249u);
  std::size_t covered = 0;
  for (const std::uint32_t pixel : decoded.pixels) {
    const COLORREF colour = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    covered += colour == kCoverColour ? 1 : 0;
  }
  EXPECT_EQ(covered, 0u) << "of " << decoded.pixels.size() << " pixels show the window in front";
}

}  // namespace

}  // namespace pelmora
