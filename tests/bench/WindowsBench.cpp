// The cost of a save and a load against the cost of the bare requests they make of the
// desktop's list view in another process. For each desktop size it starts the stand-in
// desktop, then measures, interleaved so that drift in the machine touches all alike:
//
//   save        SaveLayout through Win32Desktop into a temporary data folder
//   load        RestoreLayout of that slot
//   save floor  per item one LVM_GETITEMPOSITION and one LVM_GETITEMA, each with its
//               copy into the stand-in's memory and back
//   load floor  per item one LVM_GETITEMA with its copies, then two LVM_SETITEMPOSITION
//               per paired item, in the same two passes as the command
//
// and prints the medians and the ratio of each command to its floor.
//
// Usage: pelmora_bench.exe [--sizes N,N,...] [--repeat R] [--breakdown]
//   --breakdown  also times the parts of each command (buffers, loops, file, listing)

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/Commands.h"
#include "desktop/DesktopAccess.h"
#include "desktop/DesktopWin32.h"
#include "slots/IconLayout.h"
#include "platform/Services.h"
#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"
#include "standin-desktop/StandInProtocol.h"
#include "support/StandInDesktop.h"
#include "support/WindowsProcess.h"

namespace pelmora {

namespace {

using test_support::DesktopIcon;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  return samples.size() % 2 != 0 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// A small generator of its own, so that every run builds the same desktop.
class Random {
 public:
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

 private:
  std::uint32_t state_ = 0x2545F491u;
};

std::string Format(const char* pattern, unsigned a, unsigned b = 0, unsigned c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

// Labels as desktops carry them: short system names, documents and shortcuts of a few
// dozen characters, some Japanese, a few long ones, and every so often a label that an
// earlier icon already carries.
std::vector<DesktopIcon> MakeDesktop(std::size_t count) {
  Random random;
  std::vector<DesktopIcon> icons;
  icons.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto n = static_cast<unsigned>(i);
    std::string label;
    if (i > 8 && random.Below(16) == 0) {
      label = icons[random.Below(static_cast<std::uint32_t>(i))].label;
    } else {
      switch (random.Below(10)) {
        case 0:
          label = Format("\u65b0\u3057\u3044\u30d5\u30a9\u30eb\u30c0\u30fc (%u)", n);  // 新しいフォルダー (n)
          break;
        case 1:
          label = Format("\u898b\u7a4d\u66f8_%04u_\u682a\u5f0f\u4f1a\u793e\u30b5\u30f3\u30d7\u30eb.xlsx",
                         n);  // 見積書_nnnn_株式会社サンプル.xlsx
          break;
        case 2:
          label = Format("\u8b70\u4e8b\u9332 2024\u5e74%u\u6708%u\u65e5 (%u).docx", 1 + n % 12, 1 + n % 28,
                         n);  // 議事録 2024年m月d日 (n).docx
          break;
        case 3:
          label = Format("Report %04u final.docx", n);
          break;
        case 4:
          label = Format("Screenshot 2024-05-%02u %06u.png", 1 + n % 28, n);
          break;
        case 5:
          label = Format("Shortcut to Tool %u", n);
          break;
        case 6:
          label = Format("IMG_%05u.JPG", n);
          break;
        case 7:
          label = Format("%u.txt", n);
          break;
        case 8:
          label = Format("Quarterly budget review for the regional sales teams, draft %u of %u.pptx", n, n + 3);
          break;
        default:
          label = Format("\u30b7\u30e7\u30fc\u30c8\u30ab\u30c3\u30c8 %u - \u30a2\u30d7\u30ea",
                         n);  // ショートカット n - アプリ
          break;
      }
    }
    // Spread over the screen and beyond it, as a crowded desktop is.
    icons.push_back({static_cast<std::int32_t>((i % 100) * 10), static_cast<std::int32_t>((i / 100) * 75 % 30000),
                     label});
  }
  return icons;
}

// Where each icon stands after a load: the saved place of the first icon of its label.
std::vector<IconPoint> PlacesAfterLoad(const std::vector<DesktopIcon>& icons) {
  std::map<std::string, IconPoint> first;
  std::vector<IconPoint> places;
  for (const DesktopIcon& icon : icons) {
    const IconPoint at{icon.x, icon.y};
    places.push_back(first.emplace(icon.label, at).first->second);
  }
  return places;
}

// The message box seam: records instead of showing, so that a failure shows up in the
// results and never waits for a user.
class RecordingUser final : public UserServices {
 public:
  void ShowMessage(std::string_view text, std::string_view caption, MessageButtons) override {
    messages.push_back(std::string(caption) + ": " + std::string(text));
  }
  ScreenSize GetScreenSize() override {
    const Clock::time_point start = Clock::now();
    const ScreenSize size = PlatformUserServices().GetScreenSize();
    screenSizeMs += MillisecondsSince(start);
    return size;
  }
  // The load holds the screen questions across its moves, as with the program's own services.
  ScreenQueryScope HoldScreenQueries() override {
    const Clock::time_point start = Clock::now();
    ScreenQueryScope held = PlatformUserServices().HoldScreenQueries();
    screenSizeMs += MillisecondsSince(start);
    return held;
  }

  std::vector<std::string> messages;
  // Time spent asking for the screen size, which a load does at every move of its first pass.
  double screenSizeMs = 0;
};

// The grid of the main window, which the benchmark does not have.
class NoGrid final : public SlotGrid {
 public:
  void SetCellText(int, int, std::string_view) override {}
};

// Times the parts of a command, when asked to, by wrapping the program's desktop.
class TimedDesktop final : public DesktopAccess {
  class TimedListView;


 public:
  explicit TimedDesktop(DesktopAccess& inner) : inner_(inner) {}

  std::map<std::string, std::vector<double>> parts;

  void Begin(std::string command) {
    command_ = std::move(command);
    last_ = Clock::now();
    current_.clear();
  }
  // Closes the part that ran since the last mark; "-" is time between the parts.
  void Mark(const std::string& name) {
    const Clock::time_point now = Clock::now();
    current_[name == "-" ? name : command_ + " " + name] +=
        std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
  }
  void End() {
    for (const auto& [name, ms] : current_) {
      parts[name].push_back(ms);
    }
  }

  std::unique_ptr<DesktopListView> LocateDesktopListView() override;

 private:
  DesktopAccess& inner_;
  std::string command_;
  Clock::time_point last_;
  std::map<std::string, double> current_;
};

// The located list view, with the time of each part of a command noted on the desktop.
class TimedDesktop::TimedListView final : public DesktopListView {
 public:
  TimedListView(std::unique_ptr<DesktopListView> inner, TimedDesktop& timer)
      : inner_(std::move(inner)), timer_(timer) {}

  DesktopAnswer<std::int64_t> GetIconCount() override {
    const DesktopAnswer<std::int64_t> count = inner_->GetIconCount();
    timer_.Mark("count");
    return count;
  }
  DesktopAnswer<bool> ArrangesAutomatically() override { return inner_->ArrangesAutomatically(); }
  bool OpenPositionBuffer() override {
    timer_.Mark("-");
    const bool opened = inner_->OpenPositionBuffer();
    timer_.Mark("buffers");
    return opened;
  }
  DesktopAnswer<IconPoint> GetIconPosition(int index) override { return inner_->GetIconPosition(index); }
  void ClosePositionBuffer() override {
    timer_.Mark("position loop");
    inner_->ClosePositionBuffer();
    timer_.Mark("buffers");
  }
  bool OpenLabelBuffer() override {
    timer_.Mark("-");
    const bool opened = inner_->OpenLabelBuffer();
    timer_.Mark("buffers");
    return opened;
  }
  DesktopAnswer<std::string> GetIconLabel(int index) override { return inner_->GetIconLabel(index); }
  void CloseLabelBuffer() override {
    timer_.Mark("label loop");
    inner_->CloseLabelBuffer();
    timer_.Mark("buffers");
  }
  std::size_t MovesPerRequest() const override { return inner_->MovesPerRequest(); }
  Reply MoveIcons(std::span<const IconMove> moves) override { return inner_->MoveIcons(moves); }
  std::unique_ptr<DesktopListView> Fallback() override {
    std::unique_ptr<DesktopListView> other = inner_->Fallback();
    if (!other) {
      return nullptr;
    }
    return std::make_unique<TimedListView>(std::move(other), timer_);
  }

 private:
  std::unique_ptr<DesktopListView> inner_;
  TimedDesktop& timer_;
};

std::unique_ptr<DesktopListView> TimedDesktop::LocateDesktopListView() {
  Mark("until locate");
  std::unique_ptr<DesktopListView> found = inner_.LocateDesktopListView();
  Mark("locate");
  if (!found) {
    return nullptr;
  }
  return std::make_unique<TimedListView>(std::move(found), *this);
}

// The stand-in desktop, quiet: it neither counts nor logs the requests it answers. A
// desktop of 10,000 icons takes Wine far longer to fill than a test's would, so it is
// started here with a start-up time of its own.
class QuietStandIn {
 public:
  explicit QuietStandIn(const std::vector<DesktopIcon>& icons) {
    if (Control() != nullptr || FindWindowExW(nullptr, nullptr, L"Progman", nullptr) != nullptr) {
      throw std::runtime_error("a desktop window is already open");
    }
    std::string lines;
    for (const DesktopIcon& icon : icons) {
      lines += std::to_string(icon.x) + "\t" + std::to_string(icon.y) + "\t" + icon.label + "\n";
    }
    const std::wstring iconFile = folder_.File(L"icons.txt");
    test_support::WriteFileBytes(iconFile, lines);
    const std::wstring executable = test_support::StandInDesktop::Executable();
    std::wstring commandLine =
        L"\"" + executable + L"\" --quiet --dump \"" + dumpFile_ + L"\" --icons \"" + iconFile + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started) == FALSE) {
      throw std::runtime_error("cannot start the stand-in desktop");
    }
    process_.reset(started.hProcess);
    CloseHandle(started.hThread);
    const Clock::time_point start = Clock::now();
    // Ready when its control window exists: the stand-in makes it last.
    while ((control_ = Control()) == nullptr) {
      if (WaitForSingleObject(process_.get(), 50) == WAIT_OBJECT_0) {
        process_.reset();
        throw std::runtime_error("the stand-in desktop ended at start");
      }
      if (MillisecondsSince(start) > kStartTimeoutMs) {
        Stop();
        throw std::runtime_error("the stand-in desktop did not get ready in time");
      }
    }
    startMs_ = MillisecondsSince(start);
    listView_ = Dump().listView;
  }
  ~QuietStandIn() { Stop(); }
  QuietStandIn(const QuietStandIn&) = delete;
  QuietStandIn& operator=(const QuietStandIn&) = delete;

  HWND ListView() const { return listView_; }
  double StartMs() const { return startMs_; }

  test_support::StandInDump Dump() const {
    if (SendMessageW(control_, kStandInWriteDump, 0, 0) != 1) {
      throw std::runtime_error("the stand-in desktop did not write its dump");
    }
    return test_support::ParseStandInDump(test_support::ReadFileBytes(dumpFile_));
  }

 private:
  static constexpr double kStartTimeoutMs = 20 * 60 * 1000;

  static HWND Control() { return FindWindowExW(HWND_MESSAGE, nullptr, kStandInControlClass, nullptr); }

  void Stop() {
    if (process_ == nullptr) {
      return;
    }
    if (control_ != nullptr) {
      PostMessageW(control_, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process_.get(), 60000) != WAIT_OBJECT_0) {
      TerminateProcess(process_.get(), 1);
      WaitForSingleObject(process_.get(), 10000);
    }
    process_.reset();
  }

  test_support::TemporaryFolder folder_;
  std::wstring dumpFile_ = folder_.File(L"dump.txt");
  test_support::UniqueHandle process_;
  HWND control_ = nullptr;
  HWND listView_ = nullptr;
  double startMs_ = 0;
};

struct RemoteReleaser {
  HANDLE process = nullptr;
  void operator()(void* memory) const { VirtualFreeEx(process, memory, 0, MEM_RELEASE); }
};

// The floor: the requests that a save and a load cannot do without, from a minimal loop.
class BareRequests {
 public:
  explicit BareRequests(HWND listView) : listView_(listView) {
    DWORD processId = 0;
    GetWindowThreadProcessId(listView, &processId);
    process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (process_ == nullptr) {
      throw std::runtime_error("cannot open the stand-in's process");
    }
    remote_ = std::unique_ptr<void, RemoteReleaser>(
        VirtualAllocEx(process_.get(), nullptr, kRecordBytes + kTextBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE),
        RemoteReleaser{process_.get()});
    if (remote_ == nullptr) {
      throw std::runtime_error("cannot reserve memory in the stand-in's process");
    }
    LVITEMA record{};
    record.mask = LVIF_TEXT;
    record.pszText = static_cast<char*>(remote_.get()) + kRecordBytes;
    record.cchTextMax = static_cast<int>(kTextBytes);
    std::memcpy(local_.data(), &record, sizeof record < kRecordBytes ? sizeof record : kRecordBytes);
  }

  // Returns how many labels arrived non-empty, so that the loop cannot be taken for idle.
  int Save(int count) {
    for (int i = 0; i < count; ++i) {
      Copy(point_.data(), kPointBytes, LVM_GETITEMPOSITION, static_cast<WPARAM>(i));
    }
    return Labels(count);
  }

  int Load(int count, const std::vector<IconPoint>& places, int screenWidth) {
    const int labels = Labels(count);
    for (int i = 0; i < count; ++i) {
      Move(i, -screenWidth, places[static_cast<std::size_t>(i)].y);
    }
    for (int i = 0; i < count; ++i) {
      Move(i, places[static_cast<std::size_t>(i)].x, places[static_cast<std::size_t>(i)].y);
    }
    return labels;
  }

 private:
  // The record up to iIndent, as wide as this process's, and the part of the text area
  // that crosses with it: what the program copies each way for a label.
  static constexpr std::size_t kRecordBytes = (offsetof(LVITEMA, iIndent) + sizeof(int) + 7) / 8 * 8;
  static constexpr std::size_t kTextBytes = 260;
  static constexpr std::size_t kLabelCopyBytes = kRecordBytes + 220;
  static constexpr std::size_t kPointBytes = 8;

  // One request through the remote memory, with its copy there and back.
  void Copy(char* local, std::size_t bytes, UINT message, WPARAM wParam) {
    SIZE_T done = 0;
    WriteProcessMemory(process_.get(), remote_.get(), local, bytes, &done);
    SendMessageA(listView_, message, wParam, reinterpret_cast<LPARAM>(remote_.get()));
    ReadProcessMemory(process_.get(), remote_.get(), local, bytes, &done);
  }

  int Labels(int count) {
    int delivered = 0;
    for (int i = 0; i < count; ++i) {
      const int item = i;
      std::memcpy(local_.data() + offsetof(LVITEMA, iItem), &item, sizeof item);
      Copy(local_.data(), kLabelCopyBytes, LVM_GETITEMA, 0);
      delivered += local_[kRecordBytes] != 0 ? 1 : 0;
    }
    return delivered;
  }

  void Move(int index, std::int32_t x, std::int32_t y) {
    SendMessageA(listView_, LVM_SETITEMPOSITION, static_cast<WPARAM>(index),
                 MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }

  HWND listView_;
  test_support::UniqueHandle process_;
  std::unique_ptr<void, RemoteReleaser> remote_;
  // The label record and its text, and apart from them the point of a position request.
  std::array<char, kRecordBytes + kTextBytes> local_{};
  std::array<char, kPointBytes> point_{};
};

struct Row {
  std::size_t icons = 0;
  int repeats = 0;
  double save = 0;
  double saveFloor = 0;
  double load = 0;
  double loadFloor = 0;
};

struct Settings {
  std::vector<std::size_t> sizes{100, 1000, 10000};
  int repeats = 0;  // 0: by size
  bool breakdown = false;
};

void PrintParts(const TimedDesktop& timed) {
  for (const auto& [name, samples] : timed.parts) {
    if (name != "-") {
      std::printf("    %-22s %9.2f ms\n", name.c_str(), Median(samples));
    }
  }
}

Row Measure(std::size_t size, const Settings& settings) {
  const std::vector<DesktopIcon> icons = MakeDesktop(size);
  const std::vector<IconPoint> places = PlacesAfterLoad(icons);
  const QuietStandIn standIn(icons);
  std::printf("%zu icons: the stand-in desktop was ready after %.1f s\n", size, standIn.StartMs() / 1000);
  std::fflush(stdout);

  const test_support::TemporaryFolder folder;
  DataFolderPath = test_support::Narrow(folder.Path()) + "\\Data";
  RecordingUser user;
  NoGrid grid;
  Win32Desktop win32;
  TimedDesktop timed(win32);
  SetServices(nullptr, &user);
  SetSlotGrid(&grid);
  SetDesktop(settings.breakdown ? static_cast<DesktopAccess*>(&timed) : &win32);
  BareRequests bare(standIn.ListView());
  const int count = static_cast<int>(size);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);

  Row row;
  row.icons = size;
  row.repeats = settings.repeats > 0 ? settings.repeats : size >= 10000 ? 5 : size >= 1000 ? 9 : 15;
  std::vector<double> saves;
  std::vector<double> loads;
  std::vector<double> saveFloors;
  std::vector<double> loadFloors;
  for (int r = 0; r < row.repeats; ++r) {
    timed.Begin("save");
    Clock::time_point start = Clock::now();
    SaveLayout(0);
    saves.push_back(MillisecondsSince(start));
    timed.Mark("file, listing");
    timed.End();

    start = Clock::now();
    if (const int delivered = bare.Save(count); delivered != count) {
      throw std::runtime_error("only " + std::to_string(delivered) + " of " + std::to_string(count) +
                               " bare label requests brought a label");
    }
    saveFloors.push_back(MillisecondsSince(start));

    start = Clock::now();
    bare.Load(count, places, screenWidth);
    loadFloors.push_back(MillisecondsSince(start));

    timed.Begin("load");
    user.screenSizeMs = 0;
    start = Clock::now();
    RestoreLayout(0);
    loads.push_back(MillisecondsSince(start));
    timed.Mark("moves");
    timed.End();
    timed.parts["load moves: screen size"].push_back(user.screenSizeMs);
  }
  SetDesktop(nullptr);
  SetServices(nullptr, nullptr);
  SetSlotGrid(nullptr);

  // The commands must have done their work, or their times mean nothing.
  if (!user.messages.empty()) {
    throw std::runtime_error("a command showed a message: " + user.messages.front());
  }
  const test_support::StandInDump dump = standIn.Dump();
  if (dump.items.size() != size) {
    throw std::runtime_error("the stand-in holds " + std::to_string(dump.items.size()) + " icons");
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (dump.items[i].x != places[i].x || dump.items[i].y != places[i].y) {
      throw std::runtime_error("icon " + std::to_string(i) + " is not where the load should have put it");
    }
  }

  if (settings.breakdown) {
    std::printf("%zu icons, medians of the commands' parts:\n", size);
    PrintParts(timed);
  }
  row.save = Median(saves);
  row.load = Median(loads);
  row.saveFloor = Median(saveFloors);
  row.loadFloor = Median(loadFloors);
  return row;
}

Settings ParseArguments(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--sizes" && i + 1 < argc) {
      settings.sizes.clear();
      std::string list = argv[++i];
      std::size_t begin = 0;
      while (begin <= list.size()) {
        const std::size_t end = std::min(list.find(',', begin), list.size());
        settings.sizes.push_back(std::stoul(list.substr(begin, end - begin)));
        begin = end + 1;
      }
    } else if (argument == "--repeat" && i + 1 < argc) {
      settings.repeats = std::max(1, std::stoi(argv[++i]));
    } else if (argument == "--breakdown") {
      settings.breakdown = true;
    } else {
      throw std::runtime_error("unknown option or missing value: " + std::string(argument));
    }
  }
  return settings;
}

}  // namespace

}  // namespace pelmora

int main(int argc, char** argv) {
  using namespace pelmora;
  try {
    const Settings settings = ParseArguments(argc, argv);
    std::vector<Row> rows;
    for (const std::size_t size : settings.sizes) {
      rows.push_back(Measure(size, settings));
      std::fflush(stdout);
    }
    std::printf("Save and load under Wine against the stand-in desktop; medians in milliseconds\n");
    std::printf("%7s %4s | %9s %9s %6s | %9s %9s %6s\n", "icons", "runs", "save", "floor", "ratio", "load", "floor",
                "ratio");
    for (const Row& row : rows) {
      std::printf("%7zu %4d | %9.2f %9.2f %6.2f | %9.2f %9.2f %6.2f\n", row.icons, row.repeats, row.save,
                  row.saveFloor, row.save / row.saveFloor, row.load, row.loadFloor, row.load / row.loadFloor);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pelmora_bench: %s\n", error.what());
    return 1;
  }
}
