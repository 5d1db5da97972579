#pragma once

// Drives the stand-in desktop (tools/standin-desktop) from a Windows test: starts it in
// its own process with icons and options, waits until its windows exist, asks it what
// its list view holds and what it was sent, and stops it when the object goes, also when
// a test fails or throws.
//
//   StandInDesktop desktop(StandInOptions::Icons({{20, 10, "ごみ箱"}, {20, 100, "100%"}}));
//   // the code under test, in this process
//   const FoundDesktop found = LocateShellDesktop(PlatformCodePage(), WayChoice::ListViewOnly);
//   EXPECT_EQ(found.listView, desktop.ListView());
//   StandInDump dump = desktop.Dump();   // read inside the stand-in's process
//
// Only one stand-in runs at a time (it is found by its window class).

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/StandInProtocol.h"
#include "support/WindowsProcess.h"

namespace test_support {

// Why no stand-in desktop can run here, or nothing when one can. On a Windows whose own
// shell runs, its desktop (a "Progman" window of a program other than a stand-in) is the
// one that every search for the desktop finds, the program's included, and the stand-in
// refuses to open a second one; the tests written for the stand-in skip there, and the
// testers' check (pelmora-check.exe) covers that desktop instead.
std::optional<std::string> StandInCannotRunHere();

// In a test written for the stand-in (or the program beside it): skips the test, with the
// reason, where the system's own shell holds the desktop.
#define PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP() \
  if (const auto pelmoraSkipReason = ::test_support::StandInCannotRunHere()) GTEST_SKIP() << *pelmoraSkipReason

struct DesktopIcon {
  std::int32_t x = 0;
  std::int32_t y = 0;
  // UTF-8; the list view holds it as Unicode and answers 8-bit requests in code page 932.
  std::string label;
};

struct StandInOptions {
  // The icons, in item order; ignored with defaultIcons.
  std::vector<DesktopIcon> icons;
  // The stand-in's own default set of desktop names.
  bool defaultIcons = false;
  // The Progman window's title; empty: "Program Manager".
  std::string title;
  // The list view directly under Progman, with no "SHELLDLL_DefView" anywhere.
  bool noDefView = false;
  // The list view as a top-level window; Progman without children.
  bool topLevelListView = false;
  // The view and its list view in a top-level "WorkerW", with an empty "WorkerW" before
  // it in the window order and a Progman without children (Windows 10 and 11 during a
  // wallpaper slideshow).
  bool workerWindow = false;
  // No desktop windows at all.
  bool noWindow = false;
  // The list view answers this many requests of other programs, then holds the next one
  // for a minute.
  std::optional<int> hangAfter;
  // The list view loses its last item once it has answered this many requests of other
  // programs.
  std::optional<int> removeAfter;
  // The stand-in's process ends at the next list-view request of another program once it
  // has answered this many, or at the next folder-view call once it has answered this
  // many of those: a shell that crashes in the middle of a command.
  std::optional<int> endAfter;
  std::optional<int> folderViewEndAfter;
  // The list view arranges its icons automatically (LVS_AUTOARRANGE).
  bool autoArrange = false;
  // No folder view served over COM (by default the stand-in serves one).
  bool noFolderView = false;
  // IFolderView::SelectAndPositionItems answers E_NOTIMPL and moves nothing.
  bool folderViewRefusesMoves = false;
  // IFolderView::Items answers E_NOTIMPL and enumerates nothing.
  bool folderViewRefusesItems = false;
  // The folder view answers this many IFolderView, IShellFolder and IEnumIDList calls,
  // then holds the next one (and the desktop's thread) for a minute.
  std::optional<int> folderViewHangAfter;
  // 8-bit label requests are answered with a pointer to the stand-in's own copy of the
  // label, the caller's text area left as it was.
  bool labelsElsewhere = false;
  // The folder view names the first icon otherwise than the list view labels it: its
  // label with " 2" after it.
  bool folderViewRenamesFirst = false;

  // Shorthands: StandInOptions::DefaultIcons().WithTitle("Desktop").WithTopLevelListView().
  static StandInOptions DefaultIcons();
  static StandInOptions Icons(std::vector<DesktopIcon> icons);
  StandInOptions& WithTitle(std::string text);
  StandInOptions& WithoutDefView();
  StandInOptions& WithTopLevelListView();
  StandInOptions& WithoutWindow();
  StandInOptions& WithWorkerWindow();
  StandInOptions& WithHangAfter(int requests);
  StandInOptions& WithRemoveAfter(int requests);
  StandInOptions& WithAutoArrange();
  StandInOptions& WithoutFolderView();
  StandInOptions& WithFolderViewRefusingMoves();
  StandInOptions& WithFolderViewRefusingItems();
  StandInOptions& WithFolderViewHangAfter(int calls);
  StandInOptions& WithEndAfter(int requests);
  StandInOptions& WithFolderViewEndAfter(int calls);
  StandInOptions& WithLabelsElsewhere();
  StandInOptions& WithFolderViewRenamingFirst();
};

struct StandInItem {
  std::int32_t x = 0;
  std::int32_t y = 0;
  // The label in the system code page, as an 8-bit request receives it.
  std::string label;
  std::string utf8;
};

// List-view requests received from other programs since the start or the last reset, and
// the moves made through the folder view, as the stand-in itself counts and logs them.
using ::StandInFolderViewMove;
using ::StandInIdRequests;
using ::StandInReceived;

// A position that another program asked for.
struct StandInMove {
  int index = 0;
  // The request's lParam for LVM_SETITEMPOSITION; empty for LVM_SETITEMPOSITION32.
  std::optional<std::uint64_t> lParam;
  // The point as the list view takes it.
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// An item request (LVM_GETITEMA or LVM_GETITEMW) as it arrived: the record's address in the stand-in's process
// and its first 56 bytes there (fewer when that memory could not be read).
struct StandInRecord {
  std::uint64_t address = 0;
  std::vector<std::byte> bytes;

  // The 32-bit field at offset, little-endian; throws std::out_of_range past the bytes.
  std::uint32_t U32At(std::size_t offset) const;
};

// Where the desktop's own record of positions puts an item (by its index now).
struct StandInRememberedPosition {
  int index = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct StandInDump {
  HWND listView = nullptr;
  StandInReceived received;
  std::vector<StandInItem> items;
  std::vector<StandInMove> moves;
  std::vector<StandInRecord> records;
  // IFolderView, IShellFolder and IEnumIDList calls answered since the start or the last
  // reset.
  int folderViewCalls = 0;
  // Of those, the requests for item IDs.
  StandInIdRequests idRequests;
  std::vector<StandInFolderViewMove> folderViewMoves;
  std::vector<StandInRememberedPosition> remembered;
};

class StandInDesktop {
 public:
  // Starts the stand-in and waits until it is ready; throws std::runtime_error with the
  // stand-in's own message when it cannot start.
  explicit StandInDesktop(const StandInOptions& options = {});
  ~StandInDesktop();
  StandInDesktop(const StandInDesktop&) = delete;
  StandInDesktop& operator=(const StandInDesktop&) = delete;

  // The stand-in's list view (null with noWindow).
  HWND ListView() const { return listView_; }
  StandInDump Dump() const;
  // Forgets the received requests and the logs.
  void ResetLog() const;
  // Puts an icon somewhere without it being logged, as a user's drag would; the desktop's
  // record keeps the place.
  bool PlaceIcon(int index, std::int32_t x, std::int32_t y) const;
  // Puts every icon back where the desktop's record says, as a refresh (F5) or a restart
  // of the shell does.
  bool Refresh() const;
  // Whether the stand-in is a 64-bit process, as the shell of 64-bit Windows is: it lays
  // out the records of list-view requests with 8-byte pointers.
  bool Is64Bit() const;
  // Whether the stand-in's process ended by itself in the middle of a request, as
  // endAfter and folderViewEndAfter ask; waits a little for that end.
  bool EndedMidRequest() const;
  // Closes the stand-in and waits for its end; the destructor does it too.
  void Stop();

  // The stand-in's executable: from the build, or the one that the environment variable
  // PELMORA_STANDIN_DESKTOP names (a Unix or a Windows path).
  static std::wstring Executable();

 private:
  HWND Control() const;
  void WaitUntilReady();

  TemporaryFolder folder_;
  std::wstring dumpFile_;
  UniqueHandle process_;
  HWND control_ = nullptr;
  HWND listView_ = nullptr;
};

// Reads a dump file's text; throws on a line it does not know.
StandInDump ParseStandInDump(const std::string& text);

// The stand-in's icon file for these icons, in their order.
std::string IconFileText(const std::vector<DesktopIcon>& icons);

}  // namespace test_support
