// The stand-in desktop: a top-level "Progman" window titled "Program Manager" that fills
// the screen, a "SHELLDLL_DefView" child and in it a common-controls list view in icon
// view, as the shell lays out its desktop. The icons can be dragged with the mouse.
//
// For tests it answers requests on a message-only window (StandInProtocol.h): it writes
// what its list view holds to a file, counts the list-view requests that other programs
// send, and logs every position it is asked to set, all from inside its own process.
//
// It also serves the shell's folder view over COM (FolderViewServer.h), as Explorer does
// for its desktop, and keeps its own record of where the icons stand, as the desktop of
// Windows 10 and 11 does: moves through the folder view, a user's drags and
// kStandInPlaceIcon go into the record; positions that other programs send straight to
// the list view (LVM_SETITEMPOSITION, LVM_SETITEMPOSITION32) do not, and a refresh
// (kStandInRefresh, IShellView::Refresh) puts every icon back where the record says.
//
// Usage: standin-desktop.exe [--icons FILE] [--title TEXT] [--no-defview]
//                            [--toplevel-listview] [--workerw] [--no-window]
//                            [--hang-after N] [--remove-after N] [--dump FILE] [--quiet]
//                            [--auto-arrange] [--no-folder-view]
//                            [--folder-view-refuses-moves] [--folder-view-refuses-items]
//                            [--folder-view-hang-after N] [--labels-elsewhere]
//                            [--folder-view-renames-first] [--end-after N]
//                            [--folder-view-end-after N]
//   --icons FILE         icons from FILE (IconFile.h) in place of the default set
//   --title TEXT         the Progman window's title in place of "Program Manager"
//   --no-defview         the list view is a direct child of Progman, with no view window
//   --toplevel-listview  the list view is a top-level window; Progman has no children
//   --workerw            the view window and its list view in a top-level "WorkerW"
//                        window, with an empty "WorkerW" before it in the window order
//                        and a Progman without children, as Windows 10 and 11 arrange
//                        the desktop during a wallpaper slideshow
//   --no-window          no Progman and no list view at all
//   --hang-after N       answers N list-view requests of other programs, then stops
//                        answering: the next request holds the list view's thread for
//                        a minute (or until kStandInStopHangingEvent is set) before it
//                        is answered
//   --end-after N        answers N list-view requests of other programs, then ends its
//                        process at the next one, before answering it, as a shell that
//                        crashes does
//   --remove-after N     removes the last item once N list-view requests of other
//                        programs have been answered
//   --dump FILE          where kStandInWriteDump writes; errors at start-up go there too
//   --quiet              neither count nor log the requests of other programs (for
//                        benchmarks: the logs cost time and memory at every request)
//   --auto-arrange       the list view arranges its icons automatically (LVS_AUTOARRANGE),
//                        as a desktop whose "auto arrange" is on: a moved icon goes
//                        straight back into its sorted place
//   --no-folder-view     serves no folder view: the class object of
//                        kStandInShellWindowsClsid is not registered
//   --folder-view-refuses-moves
//                        IFolderView::SelectAndPositionItems answers E_NOTIMPL and moves
//                        nothing, as Wine's own shell view does
//   --folder-view-refuses-items
//                        IFolderView::Items answers E_NOTIMPL and enumerates nothing, as
//                        Wine's own shell view does: each item's ID must be asked for by
//                        its index
//   --folder-view-hang-after N
//                        answers N calls of IFolderView, IShellFolder and IEnumIDList
//                        methods, then
//                        holds the UI thread for a minute (or until
//                        kStandInStopHangingEvent is set) at the next one before it
//                        answers
//   --folder-view-end-after N
//                        answers N calls of IFolderView, IShellFolder and IEnumIDList
//                        methods, then ends its process at the next one, before it
//                        answers; its folder view's class is revoked first, so that the
//                        next stand-in can serve it again
//   --labels-elsewhere   answers the label requests of other programs by pointing
//                        the record's text pointer at a copy of its own instead of
//                        filling the text area, as a list view may
//   --folder-view-renames-first
//                        the folder view names the first icon otherwise than its list
//                        view labels it (the label with " 2" after it), as a shell whose
//                        two ways disagree would

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ComWin32.h"
#include "platform/UniqueHandleWin32.h"
#include "platform/Utf16Win32.h"
#include "standin/CommandLine.h"
#include "standin-desktop/FolderViewServer.h"
#include "standin/HexCodec.h"
#include "standin-desktop/IconFile.h"
#include "standin/StandInProtocol.h"
#include "standin/WholeFile.h"

namespace {

constexpr wchar_t kProgmanClass[] = L"Progman";
constexpr wchar_t kDefViewClass[] = L"SHELLDLL_DefView";
constexpr wchar_t kWorkerClass[] = L"WorkerW";
// How long a list view that stops answering holds its thread: longer than any request's
// time limit, short enough that the stand-in ends by itself.
constexpr DWORD kHangMs = 60000;
// What the program under test may find in a record: the record of a 64-bit process, the
// widest this stand-in can meet, read from the address it was handed.
constexpr std::size_t kLoggedRecordBytes = 56;

struct Options {
  std::wstring iconFile;
  std::wstring title = L"Program Manager";
  std::wstring dumpFile;
  bool noDefView = false;
  bool topLevelListView = false;
  bool workerWindow = false;
  bool noWindow = false;
  bool quiet = false;
  // Requests of other programs answered before the list view hangs, or before it loses
  // its last item; -1: never.
  int hangAfter = -1;
  int removeAfter = -1;
  bool autoArrange = false;
  bool noFolderView = false;
  bool folderViewRefusesMoves = false;
  bool folderViewRefusesItems = false;
  // Folder-view calls answered before one hangs; -1: never.
  int folderViewHangAfter = -1;
  // List-view requests of other programs, or folder-view calls, answered before the
  // process ends at the next one; -1: never.
  int endAfter = -1;
  int folderViewEndAfter = -1;
  bool labelsElsewhere = false;
  bool folderViewRenamesFirst = false;
};

struct ImageListDestroyer {
  void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
};

using standin::ToHex;

// A number as eight hexadecimal digits, as an HRESULT is written.
std::string HexNumber(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (std::size_t i = 0; i < 8; ++i) {
    text[7 - i] = kDigits[(value >> (4 * i)) & 0xF];
  }
  return text;
}

using standin::ReadWholeFile;
using standin::WriteWholeFile;

// Reads memory of this process that another program named, without faulting when the
// address is not valid here.
std::string ReadOwnMemory(LPARAM address, std::size_t size) {
  std::string bytes(size, '\0');
  SIZE_T read = 0;
  if (ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address), bytes.data(), size, &read) ==
      FALSE) {
    read = 0;
  }
  bytes.resize(read);
  return bytes;
}

// What the shell does for its desktop, as this stand-in plays it: the desktop's windows
// and their list view, the answers to other programs' requests, the record of where the
// icons stand, and the host of the folder view that it serves.
class StandInShell final : public FolderViewHost {
 public:
  explicit StandInShell(Options options)
      : options_(std::move(options)),
        stopHanging_(CreateEventW(nullptr, TRUE, FALSE, kStandInStopHangingEvent)),
        observing_(!options_.quiet) {}
  StandInShell(const StandInShell&) = delete;
  StandInShell& operator=(const StandInShell&) = delete;
  ~StandInShell() = default;

  // Makes the windows; returns an exit code other than 0 when it cannot.
  int Create(HINSTANCE instance, const std::vector<StandInIcon>& icons);
  // The folder view's class, to be revoked before an abrupt end; it outlives every
  // request that could end the process.
  void RevokeBeforeEnding(ClassObjectRegistration& registration) { registration_ = &registration; }

  // FolderViewHost
  HWND TopLevelWindow() const override { return progman_; }
  HWND ViewWindow() const override;
  HWND ListView() const override { return listView_; }
  int IndexOfItemId(std::uint32_t id) const override;
  std::optional<std::uint32_t> ItemIdAt(int index) const override;
  std::wstring ItemText(int index) const override;
  bool MoveItemThroughFolderView(int index, POINT point) override;
  void RestoreRecordedPositions() override;
  void BeforeFolderViewCall() override;
  void AfterFolderViewCall() override;
  void CountIdRequest(int StandInIdRequests::*kind) override;
  bool FolderViewRefusesMoves() const override { return options_.folderViewRefusesMoves; }
  bool FolderViewRefusesItems() const override { return options_.folderViewRefusesItems; }

 private:
  struct Move {
    WPARAM index;
    std::string lParam;  // hexadecimal, or "-" for a point passed by address
    int x;
    int y;
  };
  // Marks the stand-in's own requests to its list view, which are neither counted nor
  // logged.
  class OwnRequests {
   public:
    explicit OwnRequests(const StandInShell& desktop) : desktop_(desktop) { ++desktop_.ownRequests_; }
    ~OwnRequests() { --desktop_.ownRequests_; }
    OwnRequests(const OwnRequests&) = delete;
    OwnRequests& operator=(const OwnRequests&) = delete;

   private:
    const StandInShell& desktop_;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Answers an 8-bit label request with a pointer to a copy of the label that this
  // program keeps, leaving the caller's text area as it was.
  LRESULT AnswerWithLabelElsewhere(UINT message, LPARAM lParam);
  static LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ObserveRequest(UINT message, WPARAM wParam, LPARAM lParam);
  // Counts a list-view request of another program before it is answered; hangs or removes
  // an item where the options say so.
  void BeforeRequest(UINT message);
  void AfterRequest(UINT message);

  bool RegisterClasses(HINSTANCE instance);
  HWND CreateListView(HINSTANCE instance, HWND parent, RECT area);
  void FillListView(const std::vector<StandInIcon>& icons);
  bool WriteDump();
  // A shell stuck in a slow extension: the thread takes no message at all meanwhile.
  void Hang() const;
  // A shell that crashes: the process ends at once, in the middle of a request, its
  // windows and its folder view's objects with it. The folder view's class is revoked
  // first: Wine would hand a killed process's class out, dead, to the next stand-in.
  [[noreturn]] void EndAbruptly() const;
  // Keeps item index's place in the list view now in the desktop's record.
  void RecordPosition(int index);

  Options options_;
  // The folder view's class as registered; null without a folder view.
  ClassObjectRegistration* registration_ = nullptr;
  // Set by the test support when it stops the stand-in; ends a hang.
  pelmora::UniqueHandle stopHanging_;
  HWND control_ = nullptr;
  HWND progman_ = nullptr;
  HWND defView_ = nullptr;
  HWND listView_ = nullptr;
  HWND viewWorker_ = nullptr;
  HWND emptyWorker_ = nullptr;
  // List-view requests of other programs so far (all of them, quiet or not).
  int requestsSeen_ = 0;
  int requestsAnswered_ = 0;
  std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDestroyer> images_;
  // Mutable: reading the list view for the folder view is a request of the stand-in's
  // own, also from a const member.
  mutable int ownRequests_ = 0;
  // Where each item ID stood when the list view was last read for it; checked before use.
  mutable std::unordered_map<std::uint32_t, int> indexOfId_;
  // Whether other programs' requests are counted and logged (not with --quiet).
  bool observing_ = true;
  StandInReceived counts_;
  std::vector<Move> moves_;
  // One line per label request: the item asked for, the record's address and its bytes.
  std::vector<std::string> records_;
  // The icon being dragged (-1: none) and where the mouse grabbed it, relative to it.
  int dragItem_ = -1;
  // The copy that --labels-elsewhere points the last label request at.
  std::string labelElsewhere_;
  std::wstring wideLabelElsewhere_;
  POINT dragOffset_{};
  // The id that the next inserted item receives in its lParam.
  std::uint32_t nextItemId_ = 1;
  // The desktop's record of positions, by item id.
  std::map<std::uint32_t, POINT> record_;
  // Folder-view calls: all that arrived, and those answered since the last reset.
  int folderViewCallsSeen_ = 0;
  int folderViewCallsAnswered_ = 0;
  StandInIdRequests idRequests_;
  std::vector<StandInFolderViewMove> folderViewMoves_;
};

bool StandInShell::RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  for (const wchar_t* name : {kStandInControlClass, kProgmanClass, kDefViewClass, kWorkerClass}) {
    windowClass.lpszClassName = name;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_DESKTOP + 1);
    if (RegisterClassExW(&windowClass) == 0) {
      return false;
    }
  }
  return true;
}

int StandInShell::Create(HINSTANCE instance, const std::vector<StandInIcon>& icons) {
  // The event may outlive an earlier stand-in in a test's open handle, still set.
  if (stopHanging_ != nullptr) {
    ResetEvent(stopHanging_.get());
  }
  if (!RegisterClasses(instance)) {
    return kStandInWindowFailed;
  }
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const RECT client{0, 0, screen.right, screen.bottom};
  if (!options_.noWindow) {
    // With the view in a worker window, Progman is only there to be searched: kept hidden,
    // it does not cover the worker's icons.
    const DWORD progmanStyle = WS_POPUP | WS_CLIPCHILDREN | (options_.workerWindow ? 0 : WS_VISIBLE);
    progman_ = CreateWindowExW(WS_EX_TOOLWINDOW, kProgmanClass, options_.title.c_str(), progmanStyle, 0, 0,
                               screen.right, screen.bottom, nullptr, nullptr, instance, this);
    if (progman_ == nullptr) {
      return kStandInWindowFailed;
    }
    if (options_.topLevelListView) {
      listView_ = CreateListView(instance, nullptr, screen);
    } else if (options_.workerWindow) {
      // The view's worker first, then the empty one, which a new window puts before it.
      viewWorker_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWorkerClass, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                    screen.right, screen.bottom, nullptr, nullptr, instance, this);
      emptyWorker_ =
          CreateWindowExW(WS_EX_TOOLWINDOW, kWorkerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
      if (viewWorker_ == nullptr || emptyWorker_ == nullptr) {
        return kStandInWindowFailed;
      }
      SetWindowPos(emptyWorker_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      defView_ = CreateWindowExW(0, kDefViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right,
                                 client.bottom, viewWorker_, nullptr, instance, this);
      listView_ = defView_ != nullptr ? CreateListView(instance, defView_, client) : nullptr;
    } else if (options_.noDefView) {
      listView_ = CreateListView(instance, progman_, client);
    } else {
      defView_ = CreateWindowExW(0, kDefViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right,
                                 client.bottom, progman_, nullptr, instance, this);
      listView_ = defView_ != nullptr ? CreateListView(instance, defView_, client) : nullptr;
    }
    if (listView_ == nullptr) {
      return kStandInWindowFailed;
    }
    FillListView(icons);
    // Painted whole once the icons stand where they belong.
    HWND top = options_.topLevelListView ? listView_ : viewWorker_ != nullptr ? viewWorker_ : progman_;
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  // Last, so that a test that finds this window finds the desktop complete.
  control_ = CreateWindowExW(0, kStandInControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
  return control_ != nullptr ? 0 : kStandInWindowFailed;
}

HWND StandInShell::CreateListView(HINSTANCE instance, HWND parent, RECT area) {
  // Icon view without automatic arrangement, so that icons stay where they are put,
  // unless --auto-arrange asks for it. The image list is this program's, not the list
  // view's (LVS_SHAREIMAGELISTS).
  const DWORD style = (parent != nullptr ? WS_CHILD : WS_POPUP) | WS_VISIBLE | WS_CLIPSIBLINGS | LVS_ICON |
                      LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | (options_.autoArrange ? LVS_AUTOARRANGE : 0);
  HWND listView =
      CreateWindowExW(parent != nullptr ? 0 : WS_EX_TOOLWINDOW, WC_LISTVIEWW, L"FolderView", style, area.left, area.top,
                      area.right - area.left, area.bottom - area.top, parent, nullptr, instance, nullptr);
  if (listView == nullptr) {
    return nullptr;
  }
  SetWindowSubclass(listView, ListViewProc, 1, reinterpret_cast<DWORD_PTR>(this));
  images_.reset(
      ImageList_Create(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), ILC_COLOR32 | ILC_MASK, 6, 0));
  for (const auto* icon : {IDI_APPLICATION, IDI_INFORMATION, IDI_WARNING, IDI_QUESTION, IDI_WINLOGO, IDI_SHIELD}) {
    ImageList_AddIcon(images_.get(), LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(icon)));
  }
  const OwnRequests own(*this);
  SendMessageW(listView, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_.get()));
  SendMessageW(listView, LVM_SETBKCOLOR, 0, RGB(0x3A, 0x6E, 0xA5));
  SendMessageW(listView, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(CLR_NONE));
  SendMessageW(listView, LVM_SETTEXTCOLOR, 0, RGB(0xFF, 0xFF, 0xFF));
  return listView;
}

void StandInShell::FillListView(const std::vector<StandInIcon>& icons) {
  const OwnRequests own(*this);
  // The list view arranges its icons at its first painting; painted first, it keeps the
  // places set below.
  UpdateWindow(listView_);
  const int imageCount = ImageList_GetImageCount(images_.get());
  for (std::size_t i = 0; i < icons.size(); ++i) {
    // Through the Unicode message: a program that asks with the 8-bit messages receives
    // the label in the system code page, as from the shell.
    std::wstring label = icons[i].label;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = label.data();
    item.iImage = imageCount > 0 ? static_cast<int>(i) % imageCount : 0;
    item.lParam = static_cast<LPARAM>(nextItemId_++);
    SendMessageW(listView_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  UpdateWindow(listView_);
  for (std::size_t i = 0; i < icons.size(); ++i) {
    POINT point{icons[i].x, icons[i].y};
    SendMessageW(listView_, LVM_SETITEMPOSITION32, i, reinterpret_cast<LPARAM>(&point));
    // The record starts as the icon file says, as the desktop's starts from its saved
    // state.
    if (const std::optional<std::uint32_t> id = ItemIdAt(static_cast<int>(i))) {
      record_[*id] = point;
    }
  }
}

HWND StandInShell::ViewWindow() const {
  if (defView_ != nullptr) {
    return defView_;
  }
  // Without a view window, the list view's own parent (or the list view) holds it.
  return listView_ != nullptr && GetParent(listView_) != nullptr ? GetParent(listView_) : listView_;
}

int StandInShell::IndexOfItemId(std::uint32_t id) const {
  if (listView_ == nullptr) {
    return -1;
  }
  // The shell finds an item by its ID at once; a search through the list view would cost
  // every folder-view call time in proportion to the desktop's size. The index last seen
  // is taken when the list view still holds the item there; otherwise the list view is
  // read afresh (items inserted, deleted or sorted since).
  if (const auto known = indexOfId_.find(id); known != indexOfId_.end() && ItemIdAt(known->second) == id) {
    return known->second;
  }
  indexOfId_.clear();
  const OwnRequests own(*this);
  const auto count = static_cast<int>(SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (const std::optional<std::uint32_t> itemId = ItemIdAt(i)) {
      indexOfId_.emplace(*itemId, i);
    }
  }
  const auto found = indexOfId_.find(id);
  return found != indexOfId_.end() ? found->second : -1;
}

std::optional<std::uint32_t> StandInShell::ItemIdAt(int index) const {
  if (listView_ == nullptr || index < 0) {
    return std::nullopt;
  }
  const OwnRequests own(*this);
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (SendMessageW(listView_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) == FALSE) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(item.lParam);
}

std::wstring StandInShell::ItemText(int index) const {
  const OwnRequests own(*this);
  // Asked for with a growing buffer: a label has no length limit in the list view.
  for (std::size_t size = 512;; size *= 2) {
    std::wstring text(size, L'\0');
    LVITEMW item{};
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto length = static_cast<std::size_t>(
        SendMessageW(listView_, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    if (length + 1 < size || size >= (1u << 20)) {
      text.resize(length);
      // Only the folder view asks for the text: the list view's own answers stay as they are.
      if (options_.folderViewRenamesFirst && index == 0) {
        text += L" 2";
      }
      return text;
    }
  }
}

bool StandInShell::MoveItemThroughFolderView(int index, POINT point) {
  if (observing_) {
    folderViewMoves_.push_back({index, static_cast<int>(point.x), static_cast<int>(point.y)});
  }
  const OwnRequests own(*this);
  if (SendMessageW(listView_, LVM_SETITEMPOSITION32, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&point)) ==
      FALSE) {
    return false;
  }
  RecordPosition(index);
  return true;
}

void StandInShell::RecordPosition(int index) {
  const std::optional<std::uint32_t> id = ItemIdAt(index);
  if (!id) {
    return;
  }
  const OwnRequests own(*this);
  POINT point{};
  if (SendMessageW(listView_, LVM_GETITEMPOSITION, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&point)) !=
      FALSE) {
    record_[*id] = point;
  }
}

void StandInShell::RestoreRecordedPositions() {
  if (listView_ == nullptr) {
    return;
  }
  const OwnRequests own(*this);
  const auto count = static_cast<int>(SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::optional<std::uint32_t> id = ItemIdAt(i);
    const auto recorded = id ? record_.find(*id) : record_.end();
    if (recorded != record_.end()) {
      POINT point = recorded->second;
      SendMessageW(listView_, LVM_SETITEMPOSITION32, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&point));
    }
  }
}

void StandInShell::BeforeFolderViewCall() {
  ++ownRequests_;
  if (folderViewCallsSeen_ == options_.folderViewEndAfter) {
    EndAbruptly();
  }
  if (folderViewCallsSeen_++ == options_.folderViewHangAfter) {
    Hang();
  }
}

void StandInShell::CountIdRequest(int StandInIdRequests::*kind) { ++(idRequests_.*kind); }

void StandInShell::AfterFolderViewCall() {
  ++folderViewCallsAnswered_;
  --ownRequests_;
}

bool StandInShell::WriteDump() {
  const OwnRequests own(*this);
  std::string text = "listview " + std::to_string(reinterpret_cast<std::uintptr_t>(listView_)) + "\n";
  text += "received " + std::to_string(counts_.getItemCount) + " " + std::to_string(counts_.getItem) + " " +
          std::to_string(counts_.getItemPosition) + " " + std::to_string(counts_.setItemPosition) + "\n";
  const auto count = listView_ != nullptr ? SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    POINT point{};
    SendMessageW(listView_, LVM_GETITEMPOSITION, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&point));
    std::wstring label(4096, L'\0');
    LVITEMW item{};
    item.pszText = label.data();
    item.cchTextMax = static_cast<int>(label.size());
    const auto length =
        SendMessageW(listView_, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    label.resize(static_cast<std::size_t>(length));
    text += "item " + std::to_string(i) + " " + std::to_string(point.x) + " " + std::to_string(point.y) + " " +
            ToHex(pelmora::CodePageFromWide(label, CP_ACP)) + " " + ToHex(pelmora::ToUtf8(label)) + "\n";
  }
  for (const Move& move : moves_) {
    text += "move " + std::to_string(move.index) + " " + move.lParam + " " + std::to_string(move.x) + " " +
            std::to_string(move.y) + "\n";
  }
  for (const std::string& record : records_) {
    text += "record " + record + "\n";
  }
  text += "folderview " + std::to_string(folderViewCallsAnswered_) + "\n";
  text += "fvids " + std::to_string(idRequests_.item) + " " + std::to_string(idRequests_.items) + " " +
          std::to_string(idRequests_.next) + "\n";
  for (const StandInFolderViewMove& move : folderViewMoves_) {
    text += "fvmove " + std::to_string(move.index) + " " + std::to_string(move.x) + " " + std::to_string(move.y) + "\n";
  }
  for (LRESULT i = 0; i < count; ++i) {
    const std::optional<std::uint32_t> id = ItemIdAt(static_cast<int>(i));
    const auto recorded = id ? record_.find(*id) : record_.end();
    if (recorded != record_.end()) {
      text += "remembered " + std::to_string(i) + " " + std::to_string(recorded->second.x) + " " +
              std::to_string(recorded->second.y) + "\n";
    }
  }
  return WriteWholeFile(options_.dumpFile, text);
}

void StandInShell::ObserveRequest(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_GETITEMCOUNT: ++counts_.getItemCount; break;
    // The UTF-16 request is a label request like the 8-bit one, with the same record.
    case LVM_GETITEMW:
    case LVM_GETITEMA: {
      ++counts_.getItem;
      const std::string record = ReadOwnMemory(lParam, kLoggedRecordBytes);
      records_.push_back(ToHex(&lParam, sizeof lParam) + " " + ToHex(record));
      break;
    }
    case LVM_GETITEMPOSITION: ++counts_.getItemPosition; break;
    case LVM_SETITEMPOSITION:
      ++counts_.setItemPosition;
      moves_.push_back({wParam, ToHex(&lParam, sizeof lParam), static_cast<short>(LOWORD(lParam)),
                        static_cast<short>(HIWORD(lParam))});
      break;
    case LVM_SETITEMPOSITION32: {
      ++counts_.setItemPosition;
      POINT point{};
      const std::string bytes = ReadOwnMemory(lParam, sizeof point);
      if (bytes.size() == sizeof point) {
        std::memcpy(&point, bytes.data(), sizeof point);
      }
      moves_.push_back({wParam, "-", static_cast<int>(point.x), static_cast<int>(point.y)});
      break;
    }
    default: break;
  }
}

LRESULT StandInShell::AnswerWithLabelElsewhere(UINT message, LPARAM lParam) {
  // The record lies in this process: the caller reserved it here. Both forms of the
  // record begin alike up to the text pointer.
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  const OwnRequests own(*this);
  if (item->iItem < 0 || item->iItem >= SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0)) {
    return FALSE;
  }
  std::wstring label(4096, L'\0');
  LVITEMW request{};
  request.pszText = label.data();
  request.cchTextMax = static_cast<int>(label.size());
  const auto length =
      SendMessageW(listView_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item->iItem), reinterpret_cast<LPARAM>(&request));
  label.resize(static_cast<std::size_t>(length));
  // Kept until the next request, as a list view keeps the text it points at.
  if (message == LVM_GETITEMW) {
    wideLabelElsewhere_ = label;
    item->pszText = wideLabelElsewhere_.data();
  } else {
    labelElsewhere_ = pelmora::CodePageFromWide(label, CP_ACP);
    reinterpret_cast<LVITEMA*>(lParam)->pszText = labelElsewhere_.data();
  }
  return TRUE;
}

LRESULT CALLBACK StandInShell::ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
  auto& desktop = *reinterpret_cast<StandInShell*>(self);
  if (desktop.ownRequests_ != 0) {
    return DefSubclassProc(window, message, wParam, lParam);
  }
  desktop.BeforeRequest(message);
  if (desktop.observing_) {
    desktop.ObserveRequest(message, wParam, lParam);
  }
  const LRESULT result = (message == LVM_GETITEMA || message == LVM_GETITEMW) && desktop.options_.labelsElsewhere
                             ? desktop.AnswerWithLabelElsewhere(message, lParam)
                             : DefSubclassProc(window, message, wParam, lParam);
  desktop.AfterRequest(message);
  return result;
}

namespace {

bool IsListViewRequest(UINT message) {
  return message == LVM_GETITEMCOUNT || message == LVM_GETITEMA || message == LVM_GETITEMW ||
         message == LVM_GETITEMPOSITION || message == LVM_SETITEMPOSITION || message == LVM_SETITEMPOSITION32;
}

}  // namespace

void StandInShell::BeforeRequest(UINT message) {
  if (!IsListViewRequest(message)) {
    return;
  }
  if (requestsSeen_ == options_.endAfter) {
    EndAbruptly();
  }
  if (requestsSeen_++ == options_.hangAfter) {
    Hang();
  }
}

void StandInShell::EndAbruptly() const {
  if (registration_ != nullptr) {
    registration_->Revoke();
  }
  TerminateProcess(GetCurrentProcess(), kStandInEndedMidRequest);
  // TerminateProcess on this process does not return; should it, the end comes all the same.
  ExitProcess(kStandInEndedMidRequest);
}

void StandInShell::Hang() const {
  if (stopHanging_ != nullptr) {
    WaitForSingleObject(stopHanging_.get(), kHangMs);
  } else {
    Sleep(kHangMs);
  }
}

void StandInShell::AfterRequest(UINT message) {
  if (!IsListViewRequest(message)) {
    return;
  }
  if (++requestsAnswered_ == options_.removeAfter) {
    const OwnRequests own(*this);
    const auto count = SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0);
    if (count > 0) {
      SendMessageW(listView_, LVM_DELETEITEM, static_cast<WPARAM>(count - 1), 0);
    }
  }
}

LRESULT CALLBACK StandInShell::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* desktop = reinterpret_cast<StandInShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (desktop == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return desktop->HandleMessage(window, message, wParam, lParam);
}

LRESULT StandInShell::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == control_) {
    return HandleControl(window, message, wParam, lParam);
  }
  if ((window == progman_ || window == viewWorker_) && message == WM_WINDOWPOSCHANGING) {
    // The desktop stays behind every other window.
    auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
    if ((position->flags & SWP_NOZORDER) == 0) {
      position->hwndInsertAfter = HWND_BOTTOM;
    }
    return 0;
  }
  if ((window == progman_ || window == viewWorker_ || window == emptyWorker_) && message == WM_CLOSE) {
    // Only the test's stop request or the end of the session closes the desktop.
    return 0;
  }
  return HandleParent(window, message, wParam, lParam);
}

LRESULT StandInShell::HandleControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kStandInWriteDump: return WriteDump() ? 1 : 0;
    case kStandInResetLog:
      counts_ = {};
      moves_.clear();
      records_.clear();
      folderViewCallsAnswered_ = 0;
      idRequests_ = {};
      folderViewMoves_.clear();
      return 1;
    case kStandInPlaceIcon: {
      if (listView_ == nullptr) {
        return 0;
      }
      const OwnRequests own(*this);
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const LRESULT placed = SendMessageW(listView_, LVM_SETITEMPOSITION32, wParam, reinterpret_cast<LPARAM>(&point));
      if (placed != FALSE) {
        RecordPosition(static_cast<int>(wParam));
      }
      return placed;
    }
    case kStandInRefresh: RestoreRecordedPositions(); return 1;
    case WM_CLOSE:
      for (HWND topLevel : {progman_, viewWorker_, emptyWorker_}) {
        if (topLevel != nullptr) {
          DestroyWindow(topLevel);
        }
      }
      if (options_.topLevelListView && listView_ != nullptr) {
        DestroyWindow(listView_);
      }
      DestroyWindow(window);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The list view's parent moves a dragged icon with the mouse, as the shell does.
LRESULT StandInShell::HandleParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == listView_ && header->code == LVN_BEGINDRAG) {
        const auto* drag = reinterpret_cast<const NMLISTVIEW*>(lParam);
        POINT position{};
        const OwnRequests own(*this);
        SendMessageW(listView_, LVM_GETITEMPOSITION, static_cast<WPARAM>(drag->iItem),
                     reinterpret_cast<LPARAM>(&position));
        dragItem_ = drag->iItem;
        dragOffset_ = {drag->ptAction.x - position.x, drag->ptAction.y - position.y};
        SetCapture(window);
        return 0;
      }
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (dragItem_ >= 0) {
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(window, listView_, &point, 1);
        point.x -= dragOffset_.x;
        point.y -= dragOffset_.y;
        const OwnRequests own(*this);
        SendMessageW(listView_, LVM_SETITEMPOSITION32, static_cast<WPARAM>(dragItem_),
                     reinterpret_cast<LPARAM>(&point));
        if (message == WM_LBUTTONUP) {
          // The place where the user lets go is the one the desktop keeps.
          RecordPosition(dragItem_);
          ReleaseCapture();
        }
        return 0;
      }
      break;
    case WM_CAPTURECHANGED: dragItem_ = -1; return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Start-up errors go to the dump file for a test to read, or to a message box for a user.
int Fail(const Options& options, int code, const std::string& text) {
  if (!options.dumpFile.empty()) {
    WriteWholeFile(options.dumpFile, "error " + text + "\n");
  } else {
    MessageBoxW(nullptr, pelmora::ToWide(text).c_str(), L"standin-desktop", MB_OK | MB_ICONERROR);
  }
  return code;
}

// The options without a value, each the flag it sets.
struct Switch {
  std::wstring_view name;
  bool Options::*flag;
};
constexpr Switch kSwitches[] = {
    {kStandInOptionNoDefView, &Options::noDefView},
    {kStandInOptionTopLevelListView, &Options::topLevelListView},
    {kStandInOptionWorkerWindow, &Options::workerWindow},
    {kStandInOptionNoWindow, &Options::noWindow},
    {kStandInOptionQuiet, &Options::quiet},
    {kStandInOptionAutoArrange, &Options::autoArrange},
    {kStandInOptionLabelsElsewhere, &Options::labelsElsewhere},
    {kStandInOptionNoFolderView, &Options::noFolderView},
    {kStandInOptionFolderViewRefusesMoves, &Options::folderViewRefusesMoves},
    {kStandInOptionFolderViewRenamesFirst, &Options::folderViewRenamesFirst},
    {kStandInOptionFolderViewRefusesItems, &Options::folderViewRefusesItems},
};

std::optional<Options> ParseArguments(const std::vector<std::wstring>& arguments, std::string& error) {
  Options options;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    const auto matches = [&argument](const Switch& option) { return argument == option.name; };
    if (const auto* found = std::find_if(std::begin(kSwitches), std::end(kSwitches), matches);
        found != std::end(kSwitches)) {
      options.*(found->flag) = true;
    } else if (argument == kStandInOptionIcons && hasValue) {
      options.iconFile = arguments[++i];
    } else if (argument == kStandInOptionTitle && hasValue) {
      options.title = arguments[++i];
    } else if (argument == kStandInOptionDump && hasValue) {
      options.dumpFile = arguments[++i];
    } else if ((argument == kStandInOptionHangAfter || argument == kStandInOptionRemoveAfter ||
                argument == kStandInOptionFolderViewHangAfter || argument == kStandInOptionEndAfter ||
                argument == kStandInOptionFolderViewEndAfter) &&
               hasValue) {
      const std::wstring& value = arguments[++i];
      wchar_t* end = nullptr;
      const long number = std::wcstol(value.c_str(), &end, 10);
      if (value.empty() || *end != L'\0' || number < 0 || number > 1000000) {
        error = "not a count: " + pelmora::ToUtf8(value);
        return std::nullopt;
      }
      (argument == kStandInOptionHangAfter            ? options.hangAfter
       : argument == kStandInOptionRemoveAfter        ? options.removeAfter
       : argument == kStandInOptionEndAfter           ? options.endAfter
       : argument == kStandInOptionFolderViewEndAfter ? options.folderViewEndAfter
                                                      : options.folderViewHangAfter) = static_cast<int>(number);
    } else {
      error = "unknown option or missing value: " + pelmora::ToUtf8(argument);
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::vector<std::wstring> arguments = standin::CommandLineArguments();
  std::string error;
  const std::optional<Options> options = ParseArguments(arguments, error);
  if (!options) {
    return Fail(Options{}, kStandInBadArguments, error);
  }
  // Only one desktop: a second one, or a real shell, would take the program's searches.
  if (FindWindowExW(nullptr, nullptr, kProgmanClass, nullptr) != nullptr ||
      FindWindowExW(HWND_MESSAGE, nullptr, kStandInControlClass, nullptr) != nullptr) {
    return Fail(*options, kStandInDesktopExists, "a desktop window (class Progman) is already open");
  }
  std::vector<StandInIcon> icons = DefaultIcons();
  if (!options->iconFile.empty()) {
    const std::optional<std::string> contents = ReadWholeFile(options->iconFile);
    if (!contents) {
      return Fail(*options, kStandInBadIconFile, "cannot read the icon file " + pelmora::ToUtf8(options->iconFile));
    }
    IconFileResult parsed = ParseIconFile(*contents);
    if (!parsed.error.empty()) {
      return Fail(*options, kStandInBadIconFile, pelmora::ToUtf8(options->iconFile) + ": " + parsed.error);
    }
    icons = std::move(parsed.icons);
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // The desktop outlives the apartment, whose end releases the folder view's objects.
  StandInShell desktop(*options);
  // COM as a single-threaded apartment, as Explorer's desktop thread has it: calls of
  // other processes arrive as messages that the message loop dispatches.
  const pelmora::ComApartment apartment(COINIT_APARTMENTTHREADED);
  if (FAILED(apartment.Result())) {
    return Fail(*options, kStandInComFailed,
                "COM did not start: HRESULT 0x" + HexNumber(static_cast<std::uint32_t>(apartment.Result())));
  }
  // Registered before the windows are made: a test that finds the control window, made
  // last, finds the folder view served. Revoked before the apartment ends.
  ClassObjectRegistration registration;
  if (!options->noFolderView) {
    // Wine 8 hands out the class that registered first, also when the process that
    // registered it is gone: a stand-in that was killed leaves the folder view
    // unreachable until the prefix's wineserver restarts. Said here, where it is plain.
    Microsoft::WRL::ComPtr<IClassFactory> earlier;
    const HRESULT found =
        CoGetClassObject(kStandInShellWindowsClsid, CLSCTX_LOCAL_SERVER, nullptr, IID_PPV_ARGS(&earlier));
    if (found != REGDB_E_CLASSNOTREG) {
      return Fail(*options, kStandInComFailed,
                  "the folder view's class is still registered by an earlier stand-in that was killed (HRESULT 0x" +
                      HexNumber(static_cast<std::uint32_t>(found)) +
                      "): end this Wine prefix's wineserver (wineserver -k)");
    }
    const Microsoft::WRL::ComPtr<IClassFactory> factory = MakeShellWindowsFactory(desktop);
    const HRESULT registered =
        factory ? registration.Register(kStandInShellWindowsClsid, factory.Get()) : E_OUTOFMEMORY;
    if (FAILED(registered)) {
      return Fail(*options, kStandInComFailed,
                  "the folder view's class could not be registered: HRESULT 0x" +
                      HexNumber(static_cast<std::uint32_t>(registered)));
    }
    desktop.RevokeBeforeEnding(registration);
  }
  if (const int code = desktop.Create(instance, icons); code != 0) {
    return Fail(*options, code, "the desktop windows could not be made");
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
