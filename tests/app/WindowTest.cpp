// Window tests: start the real pelmora.exe from a private folder and check its main window
// from this separate process, through window messages only. Item and header texts are
// read with the list view's own requests through memory reserved in pelmora's process.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ExpectedTexts.h"
#include "fakes/SlotBytes.h"
#include "support/PelmoraProcess.h"
#include "support/RemoteWindow.h"
#include "support/WindowsProcess.h"

namespace pelmora {

namespace {

using test_support::ClassOf;
using test_support::PelmoraProcess;
using test_support::RemoteBuffer;
using test_support::TextOf;
using test_support::UniqueFileHandle;
using test_support::WaitFor;

// The longest wait for the program to end, used by ExitCodeAfterExit.
constexpr DWORD kTimeoutMs = 20000;

// In screen coordinates and with the frame, so sizes taken from it are outer sizes, unlike those
// of ClientSizeOf.
RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// A child's place in its parent's client area: left, top, width, height.
std::array<long, 4> PlaceOf(HWND child) {
  RECT rect = WindowRectOf(child);
  // The RECT is passed as two points, left/top and right/bottom, so both corners move into the
  // parent's coordinates in one call. A button at {10, 8, 60, 33} there gives the place {10, 8,
  // 50, 25}.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

SIZE ClientSizeOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  // A client rectangle starts at 0, 0, so its right and bottom are already the width and height.
  return {rect.right, rect.bottom};
}

// A slot file with no icons, the header with the screen size, written at localTime.
void WriteSlotFile(const std::filesystem::path& path, std::int32_t width, std::int32_t height,
                   const SYSTEMTIME& localTime) {
  // The bytes go first and the time last, because writing the file would set its last write time
  // to now.
  test_support::WriteFileBytes(path.wstring(), SlotBytes(width, height, 0).Bytes());
  FILETIME local{};
  FILETIME utc{};
  ASSERT_TRUE(SystemTimeToFileTime(&localTime, &local));
  // File times are kept in UTC. This conversion uses the daylight saving offset in force now, not
  // the one of the given date, so the local time comes back unchanged only through a conversion
  // that does the same.
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  const UniqueFileHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file);
  // The two null arguments leave the creation and access times alone; only the last write time is
  // set.
  ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &utc));
}

// The expected texts of the slots whose files the fixture writes.
constexpr int kDatedRow = 3;
constexpr wchar_t kDatedRowDate[] = L"2021/06/15  13:45:26";  // written at 13:45:27; DOS time halves seconds
// Width and height are each padded with a blank to four characters, as in " 768" here and " 800"
// and " 600" below.
constexpr wchar_t kDatedRowSize[] = L"1024\u00d7 768";
constexpr int kSmallScreenRow = 100;
constexpr wchar_t kSmallScreenSize[] = L" 800\u00d7 600";

// Each test gets its own folder and its own run of the program. SetUp fills the folder, starts the
// program and keeps its window handles; the helpers then turn rows and columns into messages to
// those windows.
class PelmoraWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_ / L"Data");
    // The third value of SYSTEMTIME is the weekday and the fourth the day: 2 is Tuesday, 15 the
    // day. The conversion to a file time ignores the weekday.
    WriteSlotFile(folder_ / L"Data" / L"zt003.ztd", 1024, 768, SYSTEMTIME{2021, 6, 2, 15, 13, 45, 27, 0});
    WriteSlotFile(folder_ / L"Data" / L"zt100.ztd", 800, 600, SYSTEMTIME{2020, 2, 6, 29, 0, 0, 0, 0});

    // Started only now, since the tests expect the two slot files in the list without asking for a
    // refresh.
    pelmora_.emplace(folder_.wstring());
    form_ = pelmora_->Form();
    btnSave_ = pelmora_->SaveButton();
    grid_ = pelmora_->Grid();
    btnLoad_ = pelmora_->LoadButton();
    btnEnd_ = pelmora_->EndButton();
    header_ = pelmora_->Header();
  }

  // The program ends before its folder goes.
  void TearDown() override { pelmora_.reset(); }

  HANDLE Process() const { return pelmora_->Process(); }
  std::wstring CellText(int column, int row) const { return pelmora_->CellText(column, row); }

  // Rows count from 1 here but from 0 in the list view, so row 1 is item 0. The result is in the
  // grid's client coordinates, which include the header above row 1.
  RECT RowRect(int row) const {
    RemoteBuffer buffer(Process(), sizeof(RECT));
    RECT rect{};
    // The request reads from left which rectangle is wanted and then overwrites the whole RECT.
    // Windows does not carry this structure between processes, so it must lie in memory of the
    // program's process, written before the message and read after it.
    rect.left = LVIR_BOUNDS;
    buffer.Write(0, &rect, sizeof(rect));
    SendMessageW(grid_, LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), buffer.Address());
    buffer.Read(0, &rect, sizeof(rect));
    return rect;
  }

  // Columns count from 0. The width is the message's own result, so no remote memory is needed.
  int ColumnWidth(int column) const {
    return static_cast<int>(SendMessageW(grid_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  }

  int SelectedRow() const { return pelmora_->SelectedRow(); }
  int SelectedCount() const { return static_cast<int>(SendMessageW(grid_, LVM_GETSELECTEDCOUNT, 0, 0)); }

  // Coordinates are in the window's client area. The messages are sent, not posted, so they are
  // handled before the next check, and neither the real mouse nor the window order matters.
  static void Click(HWND window, int x, int y) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // A click in the middle of a cell of a visible row.
  void ClickCell(int column, int row) const {
    const RECT rect = RowRect(row);
    int left = rect.left;
    // Adds the widths of the columns to the left. For column 2 at the design size, x is left + 33
    // + 134 + 34, the middle of the 68 pixel column.
    for (int c = 0; c < column; ++c) left += ColumnWidth(c);
    Click(grid_, left + ColumnWidth(column) / 2, (rect.top + rect.bottom) / 2);
  }
  // Goes straight to the grid's window procedure, past the program's message loop and whatever the
  // focus is. A key that the loop itself must handle, such as Tab, has to be posted instead.
  void Key(UINT key) const { SendMessageW(grid_, WM_KEYDOWN, key, 1); }

  HWND Focus() const {
    // GetFocus would only see this process's own thread, so the program's window thread is asked.
    // cbSize must be set first or the call fails; null then means no answer or no focus.
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(pelmora_->ThreadId(), &info) ? info.hwndFocus : nullptr;
  }

  std::optional<DWORD> ExitCodeAfterExit() const { return pelmora_->WaitForExit(kTimeoutMs); }

  // Takes the outer size and keeps the top left corner.
  void Resize(int width, int height) const {
    const RECT rect = WindowRectOf(form_);
    SetWindowPos(form_, nullptr, rect.left, rect.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A window can hold to a minimum size, and the places worked out from the requested width
    // would then be wrong.
    ASSERT_EQ(WindowRectOf(form_).right - WindowRectOf(form_).left, width);
  }

  // Must stay ahead of folder_, which is initialised from its path, and of pelmora_, since members
  // are destroyed in reverse order.
  const test_support::TemporaryFolder temporary_;
  const std::filesystem::path folder_{temporary_.Path()};
  // Optional, so that SetUp can start the program after writing the files and TearDown can end it
  // while the folder still exists.
  std::optional<PelmoraProcess> pelmora_;
  HWND form_ = nullptr;
  HWND btnSave_ = nullptr;
  HWND grid_ = nullptr;
  HWND btnLoad_ = nullptr;
  HWND btnEnd_ = nullptr;
  HWND header_ = nullptr;
};

TEST_F(PelmoraWindow, HasItsCaptionSizeAndPlaceOnTheScreen) {
  EXPECT_EQ(TextOf(form_), L"Pelmora");
  const RECT rect = WindowRectOf(form_);
  EXPECT_EQ(rect.right - rect.left, 284);
  EXPECT_EQ(rect.bottom - rect.top, 249);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The expected place rests on this screen size: left is (1024 - 284) / 2 = 370 and top is (768 -
  // 249) / 2 = 259, the half pixel dropped.
  EXPECT_EQ(screenWidth, 1024);
  EXPECT_EQ(screenHeight, 768);
  EXPECT_EQ(rect.left, (screenWidth - 284) / 2);
  EXPECT_EQ(rect.top, (screenHeight - 249) / 2);

  const auto style = static_cast<DWORD>(GetWindowLongPtrW(form_, GWL_STYLE));
  for (const DWORD part : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    // Compared with the whole part, not just with zero, because WS_CAPTION consists of two bits
    // and one of them alone is only a border.
    EXPECT_EQ(style & part, part) << std::hex << part;
  }
  EXPECT_EQ(GetMenu(form_), nullptr);
}

TEST_F(PelmoraWindow, ShowsItsControlsInPlaceAndInTabOrder) {
  struct Expected {
    HWND control;
    const wchar_t* className;
    const wchar_t* text;
    std::array<long, 4> place;
  };
  const Expected expected[] = {
      {btnSave_, L"Button", L"\u30bb\u30fc\u30d6", {10, 8, 50, 25}},
      {grid_, L"SysListView32", L"", {8, 40, 258, 140}},
      {btnLoad_, L"Button", L"\u30ed\u30fc\u30c9", {69, 8, 50, 25}},
      {btnEnd_, L"Button", L"\u7d42\u4e86", {192, 190, 75, 25}},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(ClassOf(e.control), e.className);
    EXPECT_EQ(TextOf(e.control), e.text);
    EXPECT_EQ(PlaceOf(e.control), e.place) << "control " << TextOf(e.control).size();
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(e.control, GWL_STYLE));
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_TRUE(IsWindowVisible(e.control));
    EXPECT_TRUE(IsWindowEnabled(e.control));
    // The grid is left out because the same low style bits mean list view styles there.
    if (e.control != grid_) {
      EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON)) << "no default button";
    }
  }
  EXPECT_EQ(GetNextDlgTabItem(form_, btnSave_, FALSE), grid_);
  EXPECT_EQ(GetNextDlgTabItem(form_, grid_, FALSE), btnLoad_);
  EXPECT_EQ(GetNextDlgTabItem(form_, btnLoad_, FALSE), btnEnd_);
  // The search wraps round, so the last control leads back to the first.
  EXPECT_EQ(GetNextDlgTabItem(form_, btnEnd_, FALSE), btnSave_);
  EXPECT_TRUE(WaitFor([&] { return Focus() == btnSave_; })) << "the focus starts on the save button";
}

TEST_F(PelmoraWindow, GridIsAFixedReportList) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(grid_, GWL_STYLE));
  EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
  EXPECT_TRUE(style & LVS_SINGLESEL);
  EXPECT_FALSE(style & LVS_EDITLABELS);
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(grid_, GWL_EXSTYLE));
  EXPECT_TRUE(exStyle & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(style & WS_BORDER) << "one sunken border only";
  // The list view keeps these styles apart from the window's extended style, so they need a
  // request of their own.
  const auto listStyle = static_cast<DWORD>(SendMessageW(grid_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_TRUE(listStyle & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(listStyle & LVS_EX_GRIDLINES);

  EXPECT_EQ(SendMessageW(grid_, LVM_GETITEMCOUNT, 0, 0), 100);
  EXPECT_EQ(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(ColumnWidth(0), 33);
  EXPECT_EQ(ColumnWidth(1), 134);
  EXPECT_EQ(ColumnWidth(2), 68);
  for (const int row : {1, 2, 7}) {
    const RECT rect = RowRect(row);
    EXPECT_EQ(rect.bottom - rect.top, 16) << "row " << row;
    // Measured from row 1 because the header shifts every row down: row 7 lies 16 * 6 = 96 pixels
    // below row 1.
    EXPECT_EQ(rect.top - RowRect(1).top, 16 * (row - 1)) << "row " << row;
  }
}

TEST_F(PelmoraWindow, ListsHeadersSlotNumbersAndSlotFiles) {
  EXPECT_EQ(CellText(0, 0), L"");
  EXPECT_EQ(CellText(1, 0), L"\u8a18\u9332\u65e5\u6642");
  EXPECT_EQ(CellText(2, 0), L"\u753b\u9762\u30b5\u30a4\u30ba");
  for (int row = 1; row <= 100; ++row) {
    // ASSERT stops at the first wrong row instead of reporting up to a hundred.
    ASSERT_EQ(CellText(0, row), std::to_wstring(row));
    if (row == kDatedRow || row == kSmallScreenRow) continue;
    ASSERT_EQ(CellText(1, row), pelmora::expected::utf16::kNone) << "row " << row;
    ASSERT_EQ(CellText(2, row), L"") << "row " << row;
  }
  EXPECT_EQ(CellText(1, kDatedRow), kDatedRowDate);
  EXPECT_EQ(CellText(2, kDatedRow), kDatedRowSize);
  // A leap day at midnight: the date must exist in the calendar and the zeros must all be shown.
  EXPECT_EQ(CellText(1, kSmallScreenRow), L"2020/02/29  00:00:00");
  EXPECT_EQ(CellText(2, kSmallScreenRow), kSmallScreenSize);
}

TEST_F(PelmoraWindow, ControlsFollowTheirEdgesAndTheDateColumnTheGrid) {
  const SIZE client = ClientSizeOf(form_);
  struct Change {
    int dx;
    int dy;
  };
  for (const Change change : {Change{100, 60}, Change{-30, -20}, Change{1, 1}, Change{0, 0}}) {
    // Each change counts from the design size, not from the step before, so errors that build up
    // over several resizes would show in the last step, which returns to the start.
    Resize(284 + change.dx, 249 + change.dy);
    const SIZE now = ClientSizeOf(form_);
    ASSERT_EQ(now.cx - client.cx, change.dx);
    EXPECT_EQ(PlaceOf(btnSave_), (std::array<long, 4>{10, 8, 50, 25}));
    EXPECT_EQ(PlaceOf(btnLoad_), (std::array<long, 4>{69, 8, 50, 25}));
    EXPECT_EQ(PlaceOf(grid_), (std::array<long, 4>{8, 40, 258 + change.dx, 140 + change.dy}));
    EXPECT_EQ(PlaceOf(btnEnd_), (std::array<long, 4>{192 + change.dx, 190 + change.dy, 75, 25}));
    // 124 is the design width 258 less the date column's 134. With a change of 100 the grid is 358
    // wide and the column 234; with -30 they are 228 and 104.
    EXPECT_EQ(ColumnWidth(1), 258 + change.dx - 124) << "width change " << change.dx;
    EXPECT_EQ(ColumnWidth(0), 33);
    EXPECT_EQ(ColumnWidth(2), 68);
  }
}

TEST_F(PelmoraWindow, MaximisedAndTinyWindowsKeepTheRules) {
  const SIZE design = ClientSizeOf(form_);
  ShowWindow(form_, SW_MAXIMIZE);
  ASSERT_TRUE(WaitFor([&] { return IsZoomed(form_) != FALSE; }));
  const SIZE client = ClientSizeOf(form_);
  // The maximised size depends on the screen and its work area, so the expected growth is
  // measured, not fixed.
  const long dx = client.cx - design.cx;
  const long dy = client.cy - design.cy;
  EXPECT_GT(dx, 0);
  EXPECT_GT(dy, 0);
  EXPECT_EQ(PlaceOf(grid_), (std::array<long, 4>{8, 40, 258 + dx, 140 + dy}));
  EXPECT_EQ(ColumnWidth(1), 258 + dx - 124);
  EXPECT_EQ(PlaceOf(btnEnd_), (std::array<long, 4>{192 + dx, 190 + dy, 75, 25}));
  EXPECT_EQ(PlaceOf(btnSave_), (std::array<long, 4>{10, 8, 50, 25}));
  EXPECT_EQ(PlaceOf(btnLoad_), (std::array<long, 4>{69, 8, 50, 25}));

  // A grid narrower than 124 pixels: the date column is shown with no width and nothing fails.
  ShowWindow(form_, SW_RESTORE);
  // 140 is 144 less than the design width, so the grid shrinks to 258 - 144 = 114 and the column's
  // sum would be 114 - 124 = -10; the width must stop at 0.
  Resize(140, 160);
  ASSERT_LT(PlaceOf(grid_)[2], 124);
  EXPECT_EQ(ColumnWidth(1), 0);
  EXPECT_EQ(ColumnWidth(0), 33);
  // A wait of 0 that times out means the process is still running.
  EXPECT_EQ(WaitForSingleObject(Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(PelmoraWindow, SelectionMovesOnlyByCursorKeysAndDateOrSizeCells) {
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(SelectedCount(), 1);
  Key(VK_UP);
  EXPECT_EQ(SelectedRow(), 1) << "above row 1 there is only the header";
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(SelectedRow(), 3);
  Key(VK_UP);
  EXPECT_EQ(SelectedRow(), 2);

  ClickCell(0, 5);
  EXPECT_EQ(SelectedRow(), 2) << "a slot number does not select";
  // x is 33 + 20 = 53, inside the date column's header.
  Click(header_, ColumnWidth(0) + 20, 5);
  EXPECT_EQ(SelectedRow(), 2) << "the header does not select";
  EXPECT_EQ(CellText(0, 1), L"1") << "nor does it sort";
  // A list view normally jumps to an item whose text starts with the typed character, here a slot
  // number.
  SendMessageW(grid_, WM_CHAR, L'5', 1);
  SendMessageW(grid_, WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(SelectedRow(), 2) << "typing does not select";
  EXPECT_EQ(SelectedCount(), 1);

  ClickCell(1, 5);
  EXPECT_EQ(SelectedRow(), 5);
  ClickCell(2, 4);
  EXPECT_EQ(SelectedRow(), 4);
  EXPECT_EQ(SelectedCount(), 1);

  // Comes after the clicks, which need rows 4 and 5 in view; going to row 100 scrolls the list.
  Key(VK_END);
  EXPECT_EQ(SelectedRow(), 100);
  Key(VK_DOWN);
  EXPECT_EQ(SelectedRow(), 100);
  Key(VK_HOME);
  EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(PelmoraWindow, ColumnsCannotBeDraggedOrFitted) {
  // Drag the divider after column 1, then double-click it.
  const int divider = ColumnWidth(0) + ColumnWidth(1);
  // The divider is at 33 + 134 = 167. A drag that worked would make the date column 40 wider, and
  // a double-click would fit it to its text.
  SendMessageW(header_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(divider, 5));
  SendMessageW(header_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(divider + 40, 5));
  SendMessageW(header_, WM_LBUTTONUP, 0, MAKELPARAM(divider + 40, 5));
  SendMessageW(header_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(divider, 5));
  SendMessageW(header_, WM_LBUTTONUP, 0, MAKELPARAM(divider, 5));
  EXPECT_EQ(ColumnWidth(0), 33);
  EXPECT_EQ(ColumnWidth(1), 134);
  EXPECT_EQ(ColumnWidth(2), 68);
}

TEST_F(PelmoraWindow, TabLeavesTheGridAndEscapeDoesNothing) {
  ClickCell(1, 2);
  ASSERT_TRUE(WaitFor([&] { return Focus() == grid_; }));
  // Posted so that it passes through the program's message loop, where Tab is turned into a move
  // of the focus.
  PostMessageW(grid_, WM_KEYDOWN, VK_TAB, 1);
  EXPECT_TRUE(WaitFor([&] { return Focus() == btnLoad_; })) << "Tab goes on to the load button";
  PostMessageW(btnLoad_, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(btnLoad_, WM_KEYUP, VK_ESCAPE, 1);
  // Returns once the window's thread answers. Sent messages can overtake posted ones, so the half
  // second below also gives Escape time to act.
  SendMessageW(form_, WM_NULL, 0, 0);
  EXPECT_EQ(WaitForSingleObject(Process(), 500), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(IsWindowVisible(form_));
  EXPECT_EQ(SelectedRow(), 2);
}

TEST_F(PelmoraWindow, ExitButtonEndsTheProgramWithExitCodeZero) {
  // Posted, so this test does not wait inside a call to a window that is about to go.
  PostMessageW(btnEnd_, BM_CLICK, 0, 0);
  EXPECT_EQ(ExitCodeAfterExit(), std::optional<DWORD>(0));
}

TEST_F(PelmoraWindow, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
  PostMessageW(form_, WM_CLOSE, 0, 0);
  // Compared as an optional, so a result without an exit code does not pass for 0.
  EXPECT_EQ(ExitCodeAfterExit(), std::optional<DWORD>(0));
}

}  // namespace

}  // namespace pelmora
