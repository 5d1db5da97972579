// The cost of a save and a load against the cost of the bare calls they make of the
// desktop in another process, on both ways to its icons: the list view's own messages and
// the shell's folder view over COM. For each desktop size it starts the stand-in desktop,
// which serves both, then measures on each way, interleaved so that drift in the machine
// touches all alike:
//
//   save        SaveLayout into a temporary data folder
//   load        RestoreLayout of that slot; afterwards every icon must stand at its own
//               saved place, those that share a label with others too
//   save floor  list view: per item one LVM_GETITEMPOSITION and one LVM_GETITEMA, each
//               with its copy into the stand-in's memory and back, and each sent as the
//               program must send it (SendMessageTimeoutA, bounded);
//               folder view: every item's ID in one IFolderView::Items enumeration,
//               then per item GetItemPosition and IShellFolder::GetDisplayNameOf, each
//               call made as the program must make it (handed to a thread of its own
//               and waited for, bounded)
//   load floor  list view: per item one LVM_GETITEMA with its copies, then two
//               LVM_SETITEMPOSITION per paired item, in the same two passes as the command;
//               folder view: the IDs in one enumeration, per item GetDisplayNameOf,
//               then the same two passes as SelectAndPositionItems calls of up to 100
//               moves, each call handed over as in the save floor
//
// and prints the medians and the ratio of each command to its floor.
//
// Usage: pelmora_bench.exe [--sizes N,N,...] [--repeat R] [--ways list,folder] [--breakdown]
//   --ways       which ways to measure: list (the list view's messages, also where a
//                folder view is served), folder (the folder view, as the program takes it)
//   --breakdown  also times the parts of each command (buffers, loops, file, listing) and
//                the floor once more without what the program adds to the bare calls, to
//                show what that costs: on the list view with plain SendMessageA instead
//                of the bounded send, on the folder view with each call made straight
//                from the benchmark's thread instead of handed over

#include <windows.h>
#include <commctrl.h>
#include <exdisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <wrl/client.h>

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
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/RepeatedLabels.h"
#include "commands/Commands.h"
#include "desktop/DesktopAccess.h"
#include "desktop/DesktopRead.h"
#include "desktop/FolderViewWayWin32.h"
#include "desktop/ListViewRequestsWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/ShellCallThreadWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "platform/ComWin32.h"
#include "platform/Services.h"
#include "slots/IconLayout.h"
#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"
#include "standin/StandInProtocol.h"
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
// dozen characters, some Japanese, a few long ones, and a tenth of them shared in pairs
// and threes (LabelSource).
std::vector<DesktopIcon> MakeDesktop(std::size_t count) {
  Random random;
  std::vector<DesktopIcon> icons;
  icons.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto n = static_cast<unsigned>(i);
    std::string label;
    if (const std::size_t source = bench::LabelSource(i); source != i) {
      label = icons[source].label;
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
        case 3: label = Format("Report %04u final.docx", n); break;
        case 4: label = Format("Screenshot 2024-05-%02u %06u.png", 1 + n % 28, n); break;
        case 5: label = Format("Shortcut to Tool %u", n); break;
        case 6: label = Format("IMG_%05u.JPG", n); break;
        case 7: label = Format("%u.txt", n); break;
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
    icons.push_back(
        {static_cast<std::int32_t>((i % 100) * 10), static_cast<std::int32_t>((i / 100) * 75 % 30000), label});
  }
  return icons;
}

// Where each icon stands after a load of the slot saved from the same desktop: its own
// saved place, also where it shares its label with other icons, since the k-th icon of a
// label takes the k-th saved place of it.
std::vector<IconPoint> PlacesAfterLoad(const std::vector<DesktopIcon>& icons) {
  std::vector<IconPoint> places;
  for (const DesktopIcon& icon : icons) {
    places.push_back({icon.x, icon.y});
  }
  return places;
}

// The message box seam: records instead of showing, so that a failure shows up in the
// results and never waits for a user.
class TimingUser final : public UserServices {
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

// The two ways to the desktop's icons.
enum class Way { ListView, FolderView };

const char* WayName(Way way) { return way == Way::ListView ? "list view" : "folder view"; }

// The list-view way, also where the desktop serves a folder view.
class ListViewOnly final : public DesktopAccess {
 public:
  LocatedDesktop Locate() override { return LocateShellDesktop(PlatformCodePage(), WayChoice::ListViewOnly).located; }
};

// Wraps a way of the program's desktop: times the parts of a command (printed when asked
// for), and counts the commands that ran on another way than the one measured, whose
// times would be put in the wrong row.
class TimedDesktop final : public DesktopAccess {
  class TimedListView;

 public:
  TimedDesktop(DesktopAccess& inner, Way way) : inner_(inner), way_(way) {}

  std::map<std::string, std::vector<double>> parts;
  // Locates that chose the other way, and commands that fell back to it.
  int otherWay = 0;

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

  LocatedDesktop Locate() override;

 private:
  DesktopAccess& inner_;
  Way way_;
  std::string command_;
  Clock::time_point last_;
  std::map<std::string, double> current_;
};

// The located list view, with the time of each part of a command noted on the desktop.
class TimedDesktop::TimedListView final : public DesktopIcons {
 public:
  TimedListView(std::shared_ptr<DesktopIcons> inner, TimedDesktop& timer) : inner_(std::move(inner)), timer_(timer) {}

  DesktopAnswer<std::int64_t> GetIconCount() override {
    const DesktopAnswer<std::int64_t> count = inner_->GetIconCount();
    timer_.Mark("count");
    return count;
  }
  DesktopAnswer<bool> ArrangesAutomatically() override { return inner_->ArrangesAutomatically(); }
  DesktopAnswer<IconPoint> GetIconPosition(int index) override { return inner_->GetIconPosition(index); }
  DesktopAnswer<std::string> GetIconLabel(int index) override { return inner_->GetIconLabel(index); }
  DesktopAnswer<IconLabel> GetIconLabelAndName(int index) override { return inner_->GetIconLabelAndName(index); }
  std::size_t MovesPerRequest() const override { return inner_->MovesPerRequest(); }
  Reply MoveIcons(std::span<const IconMove> moves) override { return inner_->MoveIcons(moves); }

  // The loop's buffer, made and given back, counts as "buffers"; the loop itself apart.
  Reply InItemLoop(ItemLoop loop, bool anyItems, const std::function<Reply()>& body) override {
    timer_.Mark("-");
    bool begun = false;
    const Reply reply = inner_->InItemLoop(loop, anyItems, [this, loop, &body, &begun] {
      timer_.Mark("buffers");
      begun = true;
      const Reply ran = body();
      timer_.Mark(loop == ItemLoop::Positions ? "position loop" : "label loop");
      return ran;
    });
    timer_.Mark(begun ? "buffers" : "-");
    return reply;
  }

 private:
  std::shared_ptr<DesktopIcons> inner_;
  TimedDesktop& timer_;
};

LocatedDesktop TimedDesktop::Locate() {
  Mark("until locate");
  LocatedDesktop found = inner_.Locate();
  Mark("locate");
  if (!found.way) {
    return found;
  }
  if ((dynamic_cast<FolderViewWay*>(found.way.get()) != nullptr) != (way_ == Way::FolderView)) {
    ++otherWay;
  }
  found.way = std::make_shared<TimedListView>(std::move(found.way), *this);
  if (found.fallback) {
    found.fallback = [this, inner = std::move(found.fallback)]() -> std::shared_ptr<DesktopIcons> {
      std::shared_ptr<DesktopIcons> other = inner();
      if (!other) {
        return nullptr;
      }
      ++otherWay;
      return std::make_shared<TimedListView>(std::move(other), *this);
    };
  }
  return found;
}

// The stand-in desktop, quiet: it neither counts nor logs the requests it answers. It
// serves its folder view, as it does unless told not to, so that both ways can be
// measured against the same desktop. A desktop of 10,000 icons takes Wine far longer to
// fill than a test's would, so it is started here with a start-up time of its own.
class QuietStandIn {
 public:
  explicit QuietStandIn(const std::vector<DesktopIcon>& icons) {
    if (Control() != nullptr || FindWindowExW(nullptr, nullptr, L"Progman", nullptr) != nullptr) {
      throw std::runtime_error("a desktop window is already open");
    }
    const std::wstring iconFile = folder_.File(L"icons.txt");
    test_support::WriteFileBytes(iconFile, test_support::IconFileText(icons));
    process_ = test_support::StartProgram(test_support::StandInDesktop::Executable(),
                                          std::wstring(kStandInOptionQuiet) + L" " + kStandInOptionDump + L" \"" +
                                              dumpFile_ + L"\" " + kStandInOptionIcons + L" \"" + iconFile + L"\"")
                   .process;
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

// Where a load floor leaves the icons: one pixel right of their places. A move costs the
// same either way, and every load that follows then has every icon to move back, so
// that its check shows that it moved them.
constexpr std::int32_t kFloorShift = 1;

// A floor: what a save and a load on one way cannot do without, from a minimal loop in
// this thread. Each returns how many labels arrived non-empty, so that a loop cannot be
// taken for idle.
class Floor {
 public:
  virtual ~Floor() = default;
  virtual int Save(int count) = 0;
  // Moves every item off the screen's left edge, then to its place moved kFloorShift to
  // the right.
  virtual int Load(int count, const std::vector<IconPoint>& places, int screenWidth) = 0;
};

// How a floor sends one request to the list view.
using Sender = void (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// As the program must send every request: the program's own SendRequest, bounded by
// SendMessageTimeoutA(SMTO_NORMAL | SMTO_ABORTIFHUNG, 5 s), so that a shell that hangs
// cannot hang it. The floor of the table.
void BoundedSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SendRequest(window, message, wParam, lParam);
}

// Plain SendMessageA, without the bound: what the bound itself costs, beside the floor
// (--breakdown).
void PlainSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SendMessageA(window, message, wParam, lParam);
}

// The list-view way's floor: the requests, with their copies through memory reserved in
// the stand-in's process, each sent by send.
class BareRequests final : public Floor {
 public:
  BareRequests(HWND listView, Sender send) : listView_(listView), send_(send) {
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

  int Save(int count) override {
    for (int i = 0; i < count; ++i) {
      Copy(point_.data(), kPointBytes, LVM_GETITEMPOSITION, static_cast<WPARAM>(i));
    }
    return Labels(count);
  }

  int Load(int count, const std::vector<IconPoint>& places, int screenWidth) override {
    const int labels = Labels(count);
    for (int i = 0; i < count; ++i) {
      Move(i, -screenWidth, places[static_cast<std::size_t>(i)].y);
    }
    for (int i = 0; i < count; ++i) {
      Move(i, places[static_cast<std::size_t>(i)].x + kFloorShift, places[static_cast<std::size_t>(i)].y);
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
    send_(listView_, message, wParam, reinterpret_cast<LPARAM>(remote_.get()));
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
    send_(listView_, LVM_SETITEMPOSITION, static_cast<WPARAM>(index),
          MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }

  HWND listView_;
  Sender send_;
  test_support::UniqueHandle process_;
  std::unique_ptr<void, RemoteReleaser> remote_;
  // The label record and its text, and apart from them the point of a position request.
  std::array<char, kRecordBytes + kTextBytes> local_{};
  std::array<char, kPointBytes> point_{};
};

// How a folder-view floor makes its calls.
enum class CallsMade {
  // As the program must make every call: handed to a thread of its own in COM's
  // multithreaded apartment (the program's own ShellCallThread, with the objects living
  // there) and waited for no longer than kRequestTimeoutMs, taking the messages sent to
  // this thread meanwhile, so that a shell that hangs cannot hang the window. The floor of
  // the table.
  HandedOver,
  // Straight from this thread, without the hand-over: what the hand-over itself costs,
  // beside the floor (--breakdown).
  Direct,
};

// The folder-view way's floor: the calls over COM, with every item's ID taken in one
// enumeration per loop as the program takes them once per command. The road to the view
// is followed once, outside the timed loops.
class BareFolderViewCalls final : public Floor {
 public:
  BareFolderViewCalls(HWND listView, CallsMade made) {
    if (made == CallsMade::HandedOver) {
      calls_ = std::make_unique<ShellCallThread<FolderViewObjects>>();
      if (!calls_->Started()) {
        throw std::runtime_error("cannot start a thread for the folder view's calls");
      }
    }
    const Clock::time_point start = Clock::now();
    // The program's own road to the view, once; the floor must talk to the desktop whose
    // list view the program finds.
    const auto [end, road] = Make([viewWindow = GetAncestor(listView, GA_PARENT)](FolderViewObjects& objects) {
      RoadTaken taken;
      const RoadEnd reached = ReachDesktopView(objects, viewWindow, &taken);
      return std::pair(reached, std::move(taken));
    });
    if (end != RoadEnd::DesktopView) {
      const std::string last = road.steps.empty() ? "no step" : road.steps.back().call;
      throw std::runtime_error("the road to the stand-in's folder view ended after " + last);
    }
    reachMs_ = MillisecondsSince(start);
  }

  // How long the road to the view took, once: what a command's locate adds to it.
  double ReachMs() const { return reachMs_; }

  int Save(int count) override {
    TakeItems(count);
    for (int i = 0; i < count; ++i) {
      Check(Make([i](FolderViewObjects& objects) {
              POINT point{};
              return objects.view->GetItemPosition(objects.items[static_cast<std::size_t>(i)].get(), &point);
            }),
            "GetItemPosition");
    }
    return Names(count);
  }

  int Load(int count, const std::vector<IconPoint>& places, int screenWidth) override {
    TakeItems(count);
    const int names = Names(count);
    for (const bool toPlace : {false, true}) {
      for (std::size_t start = 0; start < static_cast<std::size_t>(count); start += FolderViewWay::kMovesPerCall) {
        const std::size_t end = std::min(static_cast<std::size_t>(count), start + FolderViewWay::kMovesPerCall);
        std::vector<POINT> points;
        for (std::size_t i = start; i < end; ++i) {
          const std::int32_t x = toPlace ? places[i].x + kFloorShift : -screenWidth;
          // As the program hands a move over: each coordinate as its low 16 bits.
          points.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(places[i].y)});
        }
        Check(Make([start, points = std::move(points)](FolderViewObjects& objects) mutable {
                std::vector<PCUITEMID_CHILD> batch;
                for (std::size_t i = 0; i < points.size(); ++i) {
                  batch.push_back(objects.items[start + i].get());
                }
                return objects.view->SelectAndPositionItems(static_cast<UINT>(batch.size()), batch.data(),
                                                            points.data(), SVSI_POSITIONITEM);
              }),
              "SelectAndPositionItems");
      }
    }
    return names;
  }

 private:
  // A call's HRESULT and what it gave.
  template <typename Value>
  struct CallResult {
    HRESULT result = E_FAIL;
    Value value{};
  };

  static void Check(HRESULT result, const char* step) {
    if (FAILED(result)) {
      throw std::runtime_error(std::string("the stand-in's folder view failed at ") + step + ": HRESULT " +
                               HresultText(result));
    }
  }

  // Runs one call with the view's objects, on the call thread or on this one.
  template <typename Work>
  auto Make(Work work) -> std::invoke_result_t<Work&, FolderViewObjects&> {
    if (calls_ == nullptr) {
      return work(objects_);
    }
    auto answer = calls_->Call(std::move(work), kRequestTimeoutMs);
    if (!answer) {
      throw std::runtime_error("the stand-in's folder view did not answer in time");
    }
    return std::move(*answer);
  }

  // Every item's ID, in one enumeration, kept beside the view.
  void TakeItems(int count) {
    const ItemIds taken = Make([count](FolderViewObjects& objects) {
      return TakeItemIds(*objects.view.Get(), CutItemCount(count), objects.items);
    });
    if (taken != ItemIds::All) {
      throw std::runtime_error("the stand-in's folder view enumerated another number of items than " +
                               std::to_string(count));
    }
  }

  int Names(int count) {
    int delivered = 0;
    for (int i = 0; i < count; ++i) {
      const CallResult<bool> named = Make([i](FolderViewObjects& objects) {
        CallResult<bool> call;
        const ITEMIDLIST* id = objects.items[static_cast<std::size_t>(i)].get();
        STRRET answer{};
        if (call.result = objects.folder->GetDisplayNameOf(id, SHGDN_NORMAL, &answer); FAILED(call.result)) {
          return call;
        }
        // Takes over whatever the answer holds, as the program must.
        PWSTR text = nullptr;
        call.result = StrRetToStrW(&answer, id, &text);
        const pelmora::UniqueCoTaskMem<wchar_t> owned(text);
        call.value = text != nullptr && text[0] != L'\0';
        return call;
      });
      Check(named.result, "GetDisplayNameOf");
      delivered += named.value ? 1 : 0;
    }
    return delivered;
  }

  // Made first and gone last: the objects below belong to its thread.
  std::unique_ptr<ShellCallThread<FolderViewObjects>> calls_;
  // The view's objects when the calls are made on this thread.
  FolderViewObjects objects_;
  double reachMs_ = 0;
};

struct Row {
  std::size_t icons = 0;
  Way way = Way::ListView;
  int repeats = 0;
  double save = 0;
  double saveFloor = 0;
  double load = 0;
  double loadFloor = 0;
};

struct Settings {
  std::vector<std::size_t> sizes{100, 1000, 10000};
  int repeats = 0;  // 0: by size
  std::vector<Way> ways{Way::ListView, Way::FolderView};
  bool breakdown = false;
};

void PrintParts(const TimedDesktop& timed) {
  for (const auto& [name, samples] : timed.parts) {
    if (name != "-") {
      std::printf("    %-22s %9.2f ms\n", name.c_str(), Median(samples));
    }
  }
}

// Throws unless every icon stands at its place after the load (PlacesAfterLoad).
void CheckPlaces(const QuietStandIn& standIn, const std::vector<IconPoint>& places, Way way) {
  const test_support::StandInDump dump = standIn.Dump();
  if (dump.items.size() != places.size()) {
    throw std::runtime_error("the stand-in holds " + std::to_string(dump.items.size()) + " icons");
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (dump.items[i].x != places[i].x || dump.items[i].y != places[i].y) {
      throw std::runtime_error("icon " + std::to_string(i) + " is not where the load on the " + WayName(way) +
                               " way should have put it");
    }
  }
}

// One way's commands, its floor and their times.
struct WayRun {
  WayRun(Way measured, DesktopAccess& access, std::unique_ptr<Floor> bare, int slotIndex)
      : way(measured), timed(access, measured), floor(std::move(bare)), slot(slotIndex) {}

  Way way;
  TimedDesktop timed;
  std::unique_ptr<Floor> floor;
  // Each way saves into a slot of its own and loads it back.
  int slot;
  std::vector<double> saves;
  std::vector<double> loads;
  std::vector<double> saveFloors;
  std::vector<double> loadFloors;
  // With --breakdown, the same floor without what the program must add to the bare calls
  // (on the list view the bound of each send, on the folder view the hand-over of each
  // call to the call thread), and its times.
  std::unique_ptr<Floor> plainFloor;
  std::vector<double> plainSaveFloors;
  std::vector<double> plainLoadFloors;
};

std::vector<Row> Measure(std::size_t size, const Settings& settings) {
  const std::vector<DesktopIcon> icons = MakeDesktop(size);
  const std::vector<IconPoint> places = PlacesAfterLoad(icons);
  const QuietStandIn standIn(icons);
  std::printf("%zu icons: the stand-in desktop was ready after %.1f s\n", size, standIn.StartMs() / 1000);
  std::fflush(stdout);

  const test_support::TemporaryFolder folder;
  const std::u16string dataFolder = pelmora::ToUtf16Units(folder.Path()) + u"\\Data";
  TimingUser user;
  NoGrid grid;
  ListViewOnly listViewWay;
  ShellDesktop win32(PlatformCodePage());
  std::vector<std::unique_ptr<WayRun>> runs;
  // The floor's road to the folder view, taken once; -1: not taken.
  double reachMs = -1;
  for (const Way way : settings.ways) {
    if (way == Way::ListView) {
      runs.push_back(std::make_unique<WayRun>(way, listViewWay,
                                              std::make_unique<BareRequests>(standIn.ListView(), &BoundedSend), 0));
      if (settings.breakdown) {
        runs.back()->plainFloor = std::make_unique<BareRequests>(standIn.ListView(), &PlainSend);
      }
    } else {
      // Reaching the view here also shows that the quiet stand-in serves it.
      auto bare = std::make_unique<BareFolderViewCalls>(standIn.ListView(), CallsMade::HandedOver);
      reachMs = bare->ReachMs();
      runs.push_back(std::make_unique<WayRun>(way, win32, std::move(bare), 1));
      if (settings.breakdown) {
        runs.back()->plainFloor = std::make_unique<BareFolderViewCalls>(standIn.ListView(), CallsMade::Direct);
      }
    }
  }
  const int count = static_cast<int>(size);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int repeats = settings.repeats > 0 ? settings.repeats : size >= 10000 ? 5 : size >= 1000 ? 9 : 15;

  const auto checkFloor = [count](int delivered, const char* floor) {
    if (delivered != count) {
      throw std::runtime_error(std::string(floor) + ": only " + std::to_string(delivered) + " of " +
                               std::to_string(count) + " labels arrived");
    }
  };
  for (int r = 0; r < repeats; ++r) {
    for (const std::unique_ptr<WayRun>& run : runs) {
      CommandContext context{PlatformFileServices(), user, run->timed, grid, nullptr, dataFolder};
      run->timed.Begin("save");
      Clock::time_point start = Clock::now();
      SaveLayout(context, run->slot);
      run->saves.push_back(MillisecondsSince(start));
      run->timed.Mark("file, listing");
      run->timed.End();

      start = Clock::now();
      const int saved = run->floor->Save(count);
      run->saveFloors.push_back(MillisecondsSince(start));
      checkFloor(saved, "the save floor");

      start = Clock::now();
      const int loaded = run->floor->Load(count, places, screenWidth);
      run->loadFloors.push_back(MillisecondsSince(start));
      checkFloor(loaded, "the load floor");

      if (run->plainFloor) {
        start = Clock::now();
        checkFloor(run->plainFloor->Save(count), "the plain save floor");
        run->plainSaveFloors.push_back(MillisecondsSince(start));
        start = Clock::now();
        checkFloor(run->plainFloor->Load(count, places, screenWidth), "the plain load floor");
        run->plainLoadFloors.push_back(MillisecondsSince(start));
      }

      run->timed.Begin("load");
      user.screenSizeMs = 0;
      start = Clock::now();
      RestoreLayout(context, run->slot);
      run->loads.push_back(MillisecondsSince(start));
      run->timed.Mark("moves");
      run->timed.End();
      run->timed.parts["load moves: screen size"].push_back(user.screenSizeMs);

      // The commands must have done their work, or their times mean nothing.
      if (!user.messages.empty()) {
        throw std::runtime_error(std::string("a command on the ") + WayName(run->way) +
                                 " way showed a message: " + user.messages.front());
      }
      if (run->timed.otherWay != 0) {
        throw std::runtime_error(std::string("a command meant for the ") + WayName(run->way) +
                                 " way took the other way");
      }
      CheckPlaces(standIn, places, run->way);
    }
  }

  std::vector<Row> rows;
  if (settings.breakdown && reachMs >= 0) {
    std::printf("%zu icons: the folder-view floor reached the view once, in %.2f ms\n", size, reachMs);
  }
  for (const std::unique_ptr<WayRun>& run : runs) {
    if (settings.breakdown) {
      std::printf("%zu icons, %s, medians of the commands' parts:\n", size, WayName(run->way));
      PrintParts(run->timed);
      if (run->plainFloor) {
        const double plainSave = Median(run->plainSaveFloors);
        const double plainLoad = Median(run->plainLoadFloors);
        std::printf("    floor, %s: save %.2f / %.2f ms (%.2f), load %.2f / %.2f ms (%.2f)\n",
                    run->way == Way::ListView
                        ? "plain SendMessageA against bounded SendMessageTimeoutA"
                        : "calls made straight from this thread against handed to the call thread",
                    plainSave, Median(run->saveFloors), Median(run->saveFloors) / plainSave, plainLoad,
                    Median(run->loadFloors), Median(run->loadFloors) / plainLoad);
      }
    }
    Row row;
    row.icons = size;
    row.way = run->way;
    row.repeats = repeats;
    row.save = Median(run->saves);
    row.load = Median(run->loads);
    row.saveFloor = Median(run->saveFloors);
    row.loadFloor = Median(run->loadFloors);
    rows.push_back(row);
  }
  return rows;
}

// A comma-separated list, each item read by parse.
template <typename Parse>
void ReadList(const std::string& list, Parse parse) {
  std::size_t begin = 0;
  while (begin <= list.size()) {
    const std::size_t end = std::min(list.find(',', begin), list.size());
    parse(list.substr(begin, end - begin));
    begin = end + 1;
  }
}

Settings ParseArguments(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--sizes" && i + 1 < argc) {
      settings.sizes.clear();
      ReadList(argv[++i], [&settings](const std::string& item) { settings.sizes.push_back(std::stoul(item)); });
    } else if (argument == "--repeat" && i + 1 < argc) {
      settings.repeats = std::max(1, std::stoi(argv[++i]));
    } else if (argument == "--ways" && i + 1 < argc) {
      settings.ways.clear();
      ReadList(argv[++i], [&settings](const std::string& item) {
        if (item == "list") {
          settings.ways.push_back(Way::ListView);
        } else if (item == "folder") {
          settings.ways.push_back(Way::FolderView);
        } else {
          throw std::runtime_error("unknown way: " + item + " (list, folder)");
        }
      });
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
    // The folder-view floor's calls are made from this thread, in the apartment the
    // program's own call thread uses.
    const ComApartment apartment(COINIT_MULTITHREADED);
    std::vector<Row> rows;
    for (const std::size_t size : settings.sizes) {
      const std::vector<Row> measured = Measure(size, settings);
      rows.insert(rows.end(), measured.begin(), measured.end());
      std::fflush(stdout);
    }
    std::printf("Save and load under Wine against the stand-in desktop; medians in milliseconds\n");
    std::printf("%7s %-11s %4s | %9s %9s %6s | %9s %9s %6s\n", "icons", "way", "runs", "save", "floor", "ratio", "load",
                "floor", "ratio");
    for (const Row& row : rows) {
      std::printf("%7zu %-11s %4d | %9.2f %9.2f %6.2f | %9.2f %9.2f %6.2f\n", row.icons, WayName(row.way), row.repeats,
                  row.save, row.saveFloor, row.save / row.saveFloor, row.load, row.loadFloor, row.load / row.loadFloor);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pelmora_bench: %s\n", error.what());
    return 1;
  }
}
