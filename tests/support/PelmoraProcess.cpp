/*
 * Starts the program, drives its main window from outside with window messages, and ends it again.
 * Both constructors go through Start, which waits for the visible window and then records the
 * child windows that later calls send to. Press runs one command to its end, answering each
 * message box on the way and returning what it said. The destructor answers boxes still open, asks
 * the window to close, and terminates the process if it stays.
 */
#include "support/PelmoraProcess.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/RemoteWindow.h"

namespace test_support {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kCommandTimeoutMs = 120000;

}  // namespace

std::wstring PelmoraProcess::Executable() { return WindowsPath(PELMORA_EXE); }

PelmoraProcess::PelmoraProcess(const std::wstring& folder, const std::wstring& fileName)
    : dataFolder_(folder + L"\\Data") {
  const std::wstring exe = folder + L"\\" + fileName;
  // FALSE lets the copy replace a file of that name left in the folder.
  if (!CopyFileW(Executable().c_str(), exe.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy pelmora.exe into the test folder");
  }
  Start(exe, folder);
}

// The data folder lies beside the executable, whatever the working folder is: "D:\p\x.exe" gives
// "D:\p\Data".
PelmoraProcess::PelmoraProcess(const InPlace& start)
    : dataFolder_(start.executable.substr(0, start.executable.find_last_of(L'\\')) + L"\\Data") {
  Start(start.executable, start.workingFolder);
}

void PelmoraProcess::Start(const std::wstring& executable, const std::wstring& workingFolder) {
  StartedProgram started = StartProgram(executable, L"", workingFolder);
  process_ = std::move(started.process);
  processId_ = started.processId;
  try {
    if (!WaitFor(
            [&] {
              form_ = FindProcessWindow(processId_, L"TForm1");
              return form_ != nullptr && IsWindowVisible(form_);
            },
            kStartTimeoutMs)) {
      DWORD exitCode = 0;
      // A wait of zero only asks whether the process has ended. Without it a program still running
      // would be reported with STILL_ACTIVE as its exit code.
      if (WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0 && GetExitCodeProcess(process_.get(), &exitCode)) {
        throw std::runtime_error(ToUtf8(executable) + " ended with exit code " + std::to_string(exitCode) +
                                 " before its window appeared");
      }
      throw std::runtime_error("the Pelmora window did not appear");
    }
    threadId_ = GetWindowThreadProcessId(form_, nullptr);
    FindWindows();
  } catch (...) {
    // The destructor does not run for an object that was never made: end the program here.
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
    throw;
  }
}

PelmoraProcess::~PelmoraProcess() {
  if (WaitForSingleObject(process_.get(), 0) != WAIT_TIMEOUT) return;
  // Boxes go first, because a modal box keeps its owner from being closed in the normal way. One
  // that stays for 2 seconds ends the loop, so that it cannot hold up the destructor for good.
  while (HWND box = OpenMessageBox()) {
    Answer(box);
    if (!WaitFor([box] { return !IsWindow(box); }, 2000)) break;
  }
  // Posted, not sent: a program that hangs would never answer a sent message.
  PostMessageW(form_, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process_.get(), 5000) != WAIT_OBJECT_0) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

void PelmoraProcess::FindWindows() {
  std::vector<HWND> children;
  // Direct children only, in z-order, and controls_ keeps that order.
  for (HWND child = GetWindow(form_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  if (children.size() != controls_.size()) {
    throw std::runtime_error("the Pelmora window does not hold its four controls");
  }
  std::copy(children.begin(), children.end(), controls_.begin());
  header_ = reinterpret_cast<HWND>(SendMessageW(Grid(), LVM_GETHEADER, 0, 0));
}

std::wstring PelmoraProcess::SlotFile(int slot) const {
  wchar_t name[16];
  // Slot 7 gives "\zt007.ztd". The buffer has room for numbers of up to eight digits.
  swprintf(name, 16, L"\\zt%03d.ztd", slot);
  return dataFolder_ + name;
}

std::wstring PelmoraProcess::CellText(int column, int row) const {
  // Row 0 is the header and the list view counts its items from 0, so row 3 reads item 2.
  if (row == 0) return HeaderItemText(process_.get(), header_, column).value_or(L"<none>");
  return ListViewCellText(process_.get(), Grid(), row - 1, column).value_or(L"");
}

int PelmoraProcess::SelectedRow() const {
  // The list view answers -1 when nothing is selected, so the result is 0 then and 1 for the first
  // item.
  return static_cast<int>(SendMessageW(Grid(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) + 1;
}

void PelmoraProcess::SelectRowByKeyboard(int row) const {
  // Home goes to row 1 and each Down one further, so row 3 takes two of them.
  SendMessageW(Grid(), WM_KEYDOWN, VK_HOME, 1);
  SendMessageW(Grid(), WM_KEYUP, VK_HOME, 0xC0000001);
  for (int r = 1; r < row; ++r) {
    SendMessageW(Grid(), WM_KEYDOWN, VK_DOWN, 1);
    SendMessageW(Grid(), WM_KEYUP, VK_DOWN, 0xC0000001);
  }
}

// The window class of dialogs, which message boxes share.
HWND PelmoraProcess::OpenMessageBox() const { return FindProcessWindow(processId_, L"#32770"); }

std::vector<ShownMessage> PelmoraProcess::Press(HWND button) const {
  RECT rect{};
  GetClientRect(button, &rect);
  const LPARAM middle = MAKELPARAM(rect.right / 2, rect.bottom / 2);
  // The button handles the release by running the command before it answers, so the
  // click is sent from a thread of its own: its answer says that the command has ended,
  // and meanwhile this thread answers the message boxes the command shows.
  std::atomic<bool> handled{false};
  std::thread clicker([&] {
    // The button counts a click only when the release also falls inside it, hence the same middle
    // point for both.
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(button, WM_LBUTTONUP, 0, middle);
    handled = true;
  });
  std::vector<ShownMessage> shown;
  // One limit for the whole command, the time spent on its message boxes included.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandTimeoutMs);
  std::string failure;
  while (!handled) {
    if (std::chrono::steady_clock::now() > deadline) {
      failure = "pelmora.exe did not finish the command";
      break;
    }
    HWND box = OpenMessageBox();
    // A box not yet visible may still be under construction, so it is left for the next round.
    if (box == nullptr || !IsWindowVisible(box)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    shown.push_back(Answer(box));
    // Until the box is gone the next round would find it again and record it twice.
    if (!WaitFor([box] { return !IsWindow(box); }, 10000)) {
      failure = "a message box stayed open";
      break;
    }
  }
  if (!failure.empty()) {
    // The clicker waits for an answer that may not come: end the program to free it.
    TerminateProcess(process_.get(), 1);
  }
  // Joined before the throw: destroying a thread that can still be joined ends the test process,
  // and the clicker uses this function's locals.
  clicker.join();
  if (!failure.empty()) throw std::runtime_error(failure);
  return shown;
}

ShownMessage PelmoraProcess::Answer(HWND box) {
  ShownMessage message;
  message.caption = TextOf(box);
  HWND ok = nullptr;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring kind = ClassOf(child);
    if (kind == L"Button") {
      message.buttons.push_back(TextOf(child));
      // A box's icon is a Static too, with no text, so the first Static that has text gives the
      // message.
      if (GetDlgCtrlID(child) == IDOK) ok = child;
    } else if (kind == L"Static" && message.text.empty()) {
      message.text = TextOf(child);
    }
  }
  // Posted, so that this thread does not wait while the program goes on with its command.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
  return message;
}

// Empty when the process has not ended in time; a timeout of 0 only looks.
std::optional<DWORD> PelmoraProcess::WaitForExit(DWORD timeoutMs) const {
  if (WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

}  // namespace test_support
