/*
 * Drives a real Pelmora process for the tests the way a user would, by window messages from
 * outside it. The constructor copies the program into the test folder, starts it and waits for its
 * visible main window, whose child handles the later calls use. Press runs a command on a second
 * thread while the calling thread finds, records and answers the message boxes that the command
 * opens. Grid text is fetched through memory reserved inside the other process, because control
 * messages carry bare pointers. The destructor closes the program and ends it by force if it does
 * not go.
 */
#include "PelmoraProcess.h"

#include <commctrl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace test_support {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kCommandTimeoutMs = 120000;

std::wstring ClassOf(HWND window) {
  std::array<wchar_t, 256> name{};
  const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  return std::wstring(name.data(), static_cast<std::size_t>(length));
}

// WM_GETTEXT is sent directly because GetWindowTextW does not fetch the text of a control in
// another process. At most 1023 characters come back, and a window that does not answer within 5
// seconds gives an empty string.
std::wstring TextOf(HWND window) {
  std::array<wchar_t, 1024> text{};
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                           5000, &length)) {
    return {};
  }
  return std::wstring(text.data(), static_cast<std::size_t>(length));
}

// Polls every 20 ms and tests once more after the deadline, so the condition runs at least once
// even with a timeout of 0. It may run many times and must bear that.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

struct WindowSearch {
  DWORD processId;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && ClassOf(window) == search->className) {
    search->found = window;
    // FALSE ends the enumeration, so the first match is kept.
    return FALSE;
  }
  return TRUE;
}

// The first top-level window of a process with the given class, or null.
HWND FindProcessWindow(DWORD processId, const wchar_t* className) {
  WindowSearch search{processId, className, nullptr};
  EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Memory reserved in another process for one request; released when it goes.
class RemoteBuffer {
 public:
  // The process handle is only borrowed: it must stay open until the destructor has released the
  // memory.
  RemoteBuffer(HANDLE process, std::size_t size)
      : process_(process),
        address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)),
        size_(size) {
    if (address_ == nullptr) throw std::runtime_error("VirtualAllocEx failed");
  }
  ~RemoteBuffer() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  LPARAM Address(std::size_t offset = 0) const {
    return reinterpret_cast<LPARAM>(static_cast<char*>(address_) + offset);
  }
  void Write(std::size_t offset, const void* data, std::size_t size) const {
    if (offset + size > size_ ||
        !WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr)) {
      throw std::runtime_error("WriteProcessMemory failed");
    }
  }
  void Read(std::size_t offset, void* data, std::size_t size) const {
    if (offset + size > size_ ||
        !ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr)) {
      throw std::runtime_error("ReadProcessMemory failed");
    }
  }

 private:
  HANDLE process_;
  void* address_;
  std::size_t size_;
};

}  // namespace

std::wstring PelmoraProcess::Executable() { return WindowsPath(PELMORA_EXE); }

PelmoraProcess::PelmoraProcess(const std::wstring& folder, const std::wstring& fileName)
    : dataFolder_(folder + L"\\Data") {
  const std::wstring exe = folder + L"\\" + fileName;
  // FALSE lets the copy replace one left by an earlier process in the same folder, as when a test
  // starts the program twice there.
  if (!CopyFileW(Executable().c_str(), exe.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy pelmora.exe into the test folder");
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets a mutable string; the quotes keep a
  // path with spaces together as one argument.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &info)) {
    throw std::runtime_error("cannot start pelmora.exe");
  }
  process_.reset(info.hProcess);
  CloseHandle(info.hThread);
  processId_ = info.dwProcessId;
  if (!WaitFor(
          [&] {
            form_ = FindProcessWindow(processId_, L"TForm1");
            return form_ != nullptr && IsWindowVisible(form_);
          },
          kStartTimeoutMs)) {
    throw std::runtime_error("the Pelmora window did not appear");
  }
  FindWindows();
}

// Open boxes are answered before WM_CLOSE is posted, since a modal box keeps its owner disabled. A
// box that stays open for 2 seconds ends that loop, and a program still running 5 seconds after
// WM_CLOSE is terminated. The last wait is there because TerminateProcess returns before the
// process is gone.
PelmoraProcess::~PelmoraProcess() {
  if (WaitForSingleObject(process_.get(), 0) != WAIT_TIMEOUT) return;
  while (HWND box = OpenMessageBox()) {
    Answer(box);
    if (!WaitFor([box] { return !IsWindow(box); }, 2000)) break;
  }
  PostMessageW(form_, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process_.get(), 5000) != WAIT_OBJECT_0) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

// The controls are told apart only by their place in the Z-order, so a control added to the form
// or moved in that order breaks this mapping.
void PelmoraProcess::FindWindows() {
  std::vector<HWND> children;
  for (HWND child = GetWindow(form_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  if (children.size() != 4) throw std::runtime_error("the Pelmora window does not hold its four controls");
  btnSave_ = children[0];
  grid_ = children[1];
  btnLoad_ = children[2];
  btnEnd_ = children[3];
  header_ = reinterpret_cast<HWND>(SendMessageW(grid_, LVM_GETHEADER, 0, 0));
}

// Row 0 is the header and row 1 the list's item 0. The system does not carry the structures of
// these messages across processes, so the request and its text share one remote buffer: the
// structure at offset 0, then 512 bytes for 256 wide characters. pszText must hold an address that
// is valid in the other process, not here.
std::wstring PelmoraProcess::CellText(int column, int row) const {
  if (row == 0) {
    RemoteBuffer buffer(process_.get(), sizeof(HDITEMW) + 512);
    HDITEMW request{};
    request.mask = HDI_TEXT;
    request.cchTextMax = 256;
    request.pszText = reinterpret_cast<wchar_t*>(buffer.Address(sizeof(HDITEMW)));
    buffer.Write(0, &request, sizeof(request));
    if (!SendMessageW(header_, HDM_GETITEMW, static_cast<WPARAM>(column), buffer.Address())) return L"<none>";
    std::array<wchar_t, 256> text{};
    buffer.Read(sizeof(HDITEMW), text.data(), sizeof(text));
    // Ends the text even if the control filled all 256 characters.
    text.back() = L'\0';
    return text.data();
  }
  RemoteBuffer buffer(process_.get(), sizeof(LVITEMW) + 512);
  LVITEMW request{};
  request.iSubItem = column;
  request.cchTextMax = 256;
  request.pszText = reinterpret_cast<wchar_t*>(buffer.Address(sizeof(LVITEMW)));
  buffer.Write(0, &request, sizeof(request));
  // The answer is the number of characters copied without the terminator, so exactly that much is
  // read back.
  const auto length = SendMessageW(grid_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row - 1), buffer.Address());
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  buffer.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
  return text;
}

// The list view answers -1 when nothing is selected, which becomes 0; item 2 becomes row 3,
// matching the rows of CellText.
int PelmoraProcess::SelectedRow() const {
  return static_cast<int>(SendMessageW(grid_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) + 1;
}

// Home goes to row 1, then each Down goes one further: row 3 takes two. In the key-up value, bits
// 30 and 31 mark a key that was down and is now released, with a repeat count of 1.
void PelmoraProcess::SelectRowByKeyboard(int row) const {
  SendMessageW(grid_, WM_KEYDOWN, VK_HOME, 1);
  SendMessageW(grid_, WM_KEYUP, VK_HOME, 0xC0000001);
  for (int r = 1; r < row; ++r) {
    SendMessageW(grid_, WM_KEYDOWN, VK_DOWN, 1);
    SendMessageW(grid_, WM_KEYUP, VK_DOWN, 0xC0000001);
  }
}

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
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(button, WM_LBUTTONUP, 0, middle);
    handled = true;
  });
  std::vector<ShownMessage> shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandTimeoutMs);
  std::string failure;
  while (!handled) {
    if (std::chrono::steady_clock::now() > deadline) {
      failure = "pelmora.exe did not finish the command";
      break;
    }
    HWND box = OpenMessageBox();
    // A box can be found before it is shown; it is left for a later pass until it is visible.
    if (box == nullptr || !IsWindowVisible(box)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    shown.push_back(Answer(box));
    // Without this wait the next pass could find the same box again and record its message twice.
    if (!WaitFor([box] { return !IsWindow(box); }, 10000)) {
      failure = "a message box stayed open";
      break;
    }
  }
  if (!failure.empty()) {
    // The clicker waits for an answer that may not come: end the program to free it.
    TerminateProcess(process_.get(), 1);
  }
  // The thread uses locals of this function by reference, and destroying a thread that was not
  // joined ends the test program, so the join comes before the throw.
  clicker.join();
  if (!failure.empty()) throw std::runtime_error(failure);
  return shown;
}

// Reads the box before closing it. An empty Static, such as the one that holds the icon, is passed
// over, so the text comes from the first Static that has some. The OK command is posted, not sent,
// so this returns without waiting for the box to close; callers wait for that themselves.
ShownMessage PelmoraProcess::Answer(HWND box) {
  ShownMessage message;
  message.caption = TextOf(box);
  HWND ok = nullptr;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring kind = ClassOf(child);
    if (kind == L"Button") {
      message.buttons.push_back(TextOf(child));
      if (GetDlgCtrlID(child) == IDOK) ok = child;
    } else if (kind == L"Static" && message.text.empty()) {
      message.text = TextOf(child);
    }
  }
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
  return message;
}

// Gives no value if the process is still running when the time is up; a timeout of 0 just asks.
std::optional<DWORD> PelmoraProcess::WaitForExit(DWORD timeoutMs) const {
  if (WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

}  // namespace test_support
