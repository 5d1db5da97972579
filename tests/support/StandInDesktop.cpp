#include "support/StandInDesktop.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/Bytes.h"
#include "standin/HexCodec.h"
#include "standin/StandInProtocol.h"
#include "support/RemoteWindow.h"

namespace test_support {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
// Stop can spend this time twice, once waiting for a normal close and once after a forced end;
// EndedMidRequest waits by it too.
constexpr DWORD kStopTimeoutMs = 10000;

std::vector<std::byte> FromHex(const std::string& hex) {
  const std::string bytes = standin::FromHex(hex);
  std::vector<std::byte> out;
  for (const char c : bytes) {
    // A char that is negative here keeps its bit pattern: -1 becomes the byte 0xFF.
    out.push_back(static_cast<std::byte>(c));
  }
  return out;
}

// A little-endian number from hexadecimal bytes, as the stand-in writes an lParam.
std::uint64_t HexToNumber(const std::string& hex) {
  const std::vector<std::byte> bytes = FromHex(hex);
  // Shorter input is taken as it is and bytes past the eighth are dropped, so a 4-byte and an
  // 8-byte lParam both fit: "34120000" gives 0x1234.
  return pelmora::ReadLittleEndian(std::span(bytes).first(std::min<std::size_t>(bytes.size(), 8)));
}

// The leading space parts the value from the option name before it, and the quotes keep a path or
// title with spaces in one argument.
std::wstring Quoted(const std::wstring& text) { return L" \"" + text + L"\""; }

// An option of the stand-in, after the ones before it.
std::wstring Option(const wchar_t* name) { return std::wstring(L" ") + name; }

}  // namespace

std::uint32_t StandInRecord::U32At(std::size_t offset) const {
  // The offset is compared first so that the subtraction cannot wrap below zero. In a record of 60
  // bytes, offset 56 is the last one accepted and 57 throws.
  if (offset > bytes.size() || bytes.size() - offset < 4) {
    throw std::out_of_range("the record holds no 32-bit field at offset " + std::to_string(offset));
  }
  return static_cast<std::uint32_t>(pelmora::ReadLittleEndian(std::span(bytes).subspan(offset, 4)));
}

// The first word of a line says which fields follow, and lines of one kind keep their order in the
// dump's lists. An error line or an unknown kind throws, so a caller never gets a half-read dump.
StandInDump ParseStandInDump(const std::string& text) {
  StandInDump dump;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "listview") {
      std::uint64_t handle = 0;
      fields >> handle;
      dump.listView = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    } else if (kind == "received") {
      fields >> dump.received.getItemCount >> dump.received.getItem >> dump.received.getItemPosition >>
          dump.received.setItemPosition;
    } else if (kind == "item") {
      // The index is read only to step past it; an item's place in the list comes from the order
      // of the lines. Label and UTF-8 text are in hexadecimal, which has no blanks, so a label
      // with spaces stays one field.
      int index = 0;
      StandInItem item;
      std::string label;
      std::string utf8;
      fields >> index >> item.x >> item.y >> label >> utf8;
      item.label = standin::FromHex(label);
      item.utf8 = standin::FromHex(utf8);
      dump.items.push_back(item);
    } else if (kind == "move") {
      StandInMove move;
      std::string lParam;
      fields >> move.index >> lParam >> move.x >> move.y;
      // A dash means that the move came without an lParam, and the field keeps its default.
      if (lParam != "-") {
        move.lParam = HexToNumber(lParam);
      }
      dump.moves.push_back(move);
    } else if (kind == "record") {
      StandInRecord record;
      std::string address;
      std::string bytes;
      fields >> address >> bytes;
      record.address = HexToNumber(address);
      record.bytes = FromHex(bytes);
      dump.records.push_back(record);
    } else if (kind == "folderview") {
      fields >> dump.folderViewCalls;
    } else if (kind == "fvids") {
      fields >> dump.idRequests.item >> dump.idRequests.items >> dump.idRequests.next;
    } else if (kind == "fvmove") {
      StandInFolderViewMove move;
      fields >> move.index >> move.x >> move.y;
      dump.folderViewMoves.push_back(move);
    } else if (kind == "remembered") {
      StandInRememberedPosition position;
      fields >> position.index >> position.x >> position.y;
      dump.remembered.push_back(position);
    } else if (kind == "error") {
      // "error " is six characters long; the rest of the line is the message.
      throw std::runtime_error("the stand-in desktop reports: " + line.substr(6));
    } else if (!kind.empty()) {
      throw std::runtime_error("unknown line in the stand-in's dump: " + line);
    }
    // One check serves all the kinds, because a stream that has failed stays failed. Reaching the
    // line's end while reading the last field does not count as a failure.
    if (fields.fail()) {
      throw std::runtime_error("malformed line in the stand-in's dump: " + line);
    }
  }
  return dump;
}

StandInOptions StandInOptions::DefaultIcons() {
  StandInOptions options;
  options.defaultIcons = true;
  return options;
}

StandInOptions StandInOptions::Icons(std::vector<DesktopIcon> icons) {
  StandInOptions options;
  options.icons = std::move(icons);
  return options;
}

// An empty title counts as none: the constructor then leaves the option out.
StandInOptions& StandInOptions::WithTitle(std::string text) {
  title = std::move(text);
  return *this;
}

StandInOptions& StandInOptions::WithoutDefView() {
  noDefView = true;
  return *this;
}

StandInOptions& StandInOptions::WithTopLevelListView() {
  topLevelListView = true;
  return *this;
}

StandInOptions& StandInOptions::WithoutWindow() {
  noWindow = true;
  return *this;
}

StandInOptions& StandInOptions::WithWorkerWindow() {
  workerWindow = true;
  return *this;
}

// The constructor asks whether a number was set, not whether it is nonzero, so 0 is passed on as
// well. The same holds for the other options that take a count.
StandInOptions& StandInOptions::WithHangAfter(int requests) {
  hangAfter = requests;
  return *this;
}

StandInOptions& StandInOptions::WithRemoveAfter(int requests) {
  removeAfter = requests;
  return *this;
}

StandInOptions& StandInOptions::WithLabelsElsewhere() {
  labelsElsewhere = true;
  return *this;
}

StandInOptions& StandInOptions::WithFolderViewRenamingFirst() {
  folderViewRenamesFirst = true;
  return *this;
}

StandInOptions& StandInOptions::WithAutoArrange() {
  autoArrange = true;
  return *this;
}

StandInOptions& StandInOptions::WithoutFolderView() {
  noFolderView = true;
  return *this;
}

StandInOptions& StandInOptions::WithFolderViewRefusingMoves() {
  folderViewRefusesMoves = true;
  return *this;
}

StandInOptions& StandInOptions::WithFolderViewRefusingItems() {
  folderViewRefusesItems = true;
  return *this;
}

StandInOptions& StandInOptions::WithFolderViewHangAfter(int calls) {
  folderViewHangAfter = calls;
  return *this;
}

StandInOptions& StandInOptions::WithEndAfter(int requests) {
  endAfter = requests;
  return *this;
}

StandInOptions& StandInOptions::WithFolderViewEndAfter(int calls) {
  folderViewEndAfter = calls;
  return *this;
}

std::string IconFileText(const std::vector<DesktopIcon>& icons) {
  std::string text;
  for (const DesktopIcon& icon : icons) {
    text += std::to_string(icon.x) + "\t" + std::to_string(icon.y) + "\t" + icon.label + "\n";
  }
  return text;
}

std::optional<std::string> StandInCannotRunHere() {
  HWND progman = FindWindowExW(nullptr, nullptr, L"Progman", nullptr);
  if (progman == nullptr) return std::nullopt;
  // A stand-in's Progman belongs to the process that also owns its control window.
  HWND control = FindWindowExW(HWND_MESSAGE, nullptr, kStandInControlClass, nullptr);
  DWORD progmanProcess = 0;
  DWORD controlProcess = 0;
  GetWindowThreadProcessId(progman, &progmanProcess);
  if (control != nullptr) GetWindowThreadProcessId(control, &controlProcess);
  if (control != nullptr && controlProcess == progmanProcess) return std::nullopt;
  return "the system's own shell holds the desktop here (a Progman window of process " +
         std::to_string(progmanProcess) +
         "): the stand-in desktop cannot stand in for it, and nothing here may move that desktop's "
         "icons; pelmora-check.exe covers the real desktop";
}

std::wstring StandInDesktop::Executable() {
  // The tests of the 32-bit build run once against the 64-bit build's stand-in, a 64-bit
  // shell as a 32-bit program meets it on 64-bit Windows.
  const char* other = std::getenv("PELMORA_STANDIN_DESKTOP");
  // A variable that is set but empty counts as unset, and the path fixed at build time is used.
  return WindowsPath(other != nullptr && *other != '\0' ? other : PELMORA_STANDIN_DESKTOP_EXE);
}

// dumpFile_ is made from folder_, so folder_ has to be declared before it in the class.
StandInDesktop::StandInDesktop(const StandInOptions& options) : dumpFile_(folder_.File(L"dump.txt")) {
  // Message-only windows are not among the top-level ones, so the control window needs a search of
  // its own under HWND_MESSAGE.
  if (FindWindowExW(HWND_MESSAGE, nullptr, kStandInControlClass, nullptr) != nullptr ||
      FindWindowExW(nullptr, nullptr, L"Progman", nullptr) != nullptr) {
    throw std::runtime_error("a desktop window is already open (a stand-in desktop left over by another test?)");
  }
  std::wstring arguments = kStandInOptionDump + Quoted(dumpFile_);
  if (!options.defaultIcons) {
    const std::wstring iconFile = folder_.File(L"icons.txt");
    WriteFileBytes(iconFile, IconFileText(options.icons));
    arguments += Option(kStandInOptionIcons) + Quoted(iconFile);
  }
  if (!options.title.empty()) {
    arguments += Option(kStandInOptionTitle) + Quoted(ToWide(options.title));
  }
  struct Switch {
    bool StandInOptions::*flag;
    const wchar_t* name;
  };
  static constexpr Switch kSwitches[] = {
      {&StandInOptions::noDefView, kStandInOptionNoDefView},
      {&StandInOptions::topLevelListView, kStandInOptionTopLevelListView},
      {&StandInOptions::workerWindow, kStandInOptionWorkerWindow},
      {&StandInOptions::noWindow, kStandInOptionNoWindow},
      {&StandInOptions::labelsElsewhere, kStandInOptionLabelsElsewhere},
      {&StandInOptions::autoArrange, kStandInOptionAutoArrange},
      {&StandInOptions::noFolderView, kStandInOptionNoFolderView},
      {&StandInOptions::folderViewRefusesMoves, kStandInOptionFolderViewRefusesMoves},
      {&StandInOptions::folderViewRenamesFirst, kStandInOptionFolderViewRenamesFirst},
      {&StandInOptions::folderViewRefusesItems, kStandInOptionFolderViewRefusesItems},
  };
  for (const Switch& option : kSwitches) {
    if (options.*(option.flag)) {
      arguments += Option(option.name);
    }
  }
  if (options.hangAfter) {
    arguments += Option(kStandInOptionHangAfter) + L" " + std::to_wstring(*options.hangAfter);
  }
  if (options.removeAfter) {
    arguments += Option(kStandInOptionRemoveAfter) + L" " + std::to_wstring(*options.removeAfter);
  }
  if (options.folderViewHangAfter) {
    arguments += Option(kStandInOptionFolderViewHangAfter) + L" " + std::to_wstring(*options.folderViewHangAfter);
  }
  if (options.endAfter) {
    arguments += Option(kStandInOptionEndAfter) + L" " + std::to_wstring(*options.endAfter);
  }
  if (options.folderViewEndAfter) {
    arguments += Option(kStandInOptionFolderViewEndAfter) + L" " + std::to_wstring(*options.folderViewEndAfter);
  }

  process_ = StartProgram(Executable(), arguments).process;

  try {
    // This sets control_, which Dump sends its message to, so it has to come first.
    WaitUntilReady();
    listView_ = Dump().listView;
  } catch (...) {
    // The destructor does not run for an object that was never made.
    Stop();
    throw;
  }
}

void StandInDesktop::WaitUntilReady() {
  // Ready when its control window exists: the stand-in makes it last.
  const ULONGLONG deadline = GetTickCount64() + kStartTimeoutMs;
  while ((control_ = Control()) == nullptr) {
    // The wait is also the pause between two looks for the window, and it ends at once when the
    // process does.
    if (WaitForSingleObject(process_.get(), 20) == WAIT_OBJECT_0) {
      DWORD exitCode = 0;
      GetExitCodeProcess(process_.get(), &exitCode);
      std::string reason;
      try {
        // Parsed only for what it throws: an error line in the dump becomes the reason in the
        // message below.
        ParseStandInDump(ReadFileBytes(dumpFile_));
      } catch (const std::exception& error) {
        reason = error.what();
      }
      // With the handle gone, the constructor's call of Stop returns at once.
      process_.reset();
      throw std::runtime_error("the stand-in desktop ended at start with exit code " + std::to_string(exitCode) +
                               (reason.empty() ? "" : ": " + reason));
    }
    if (GetTickCount64() > deadline) {
      throw std::runtime_error("the stand-in desktop did not get ready in time");
    }
  }
}

StandInDesktop::~StandInDesktop() { Stop(); }

HWND StandInDesktop::Control() const { return FindWindowExW(HWND_MESSAGE, nullptr, kStandInControlClass, nullptr); }

StandInDump StandInDesktop::Dump() const {
  if (SendMessageW(control_, kStandInWriteDump, 0, 0) != 1) {
    throw std::runtime_error("the stand-in desktop did not write its dump");
  }
  return ParseStandInDump(ReadFileBytes(dumpFile_));
}

void StandInDesktop::ResetLog() const { SendMessageW(control_, kStandInResetLog, 0, 0); }

bool StandInDesktop::PlaceIcon(int index, std::int32_t x, std::int32_t y) const {
  // x goes into the low 16 bits and y into the high ones. The masks keep a negative x from
  // overwriting y: -5 and 100 give 0x0064FFFB. Both must fit in 16 signed bits, since higher bits
  // are cut off.
  const auto packed = static_cast<LPARAM>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                                          ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
  return SendMessageW(control_, kStandInPlaceIcon, static_cast<WPARAM>(index), packed) != 0;
}

bool StandInDesktop::Refresh() const { return SendMessageW(control_, kStandInRefresh, 0, 0) == 1; }

bool StandInDesktop::Is64Bit() const { return Is64BitProcess(process_.get()); }

// Waits for the end itself, and is false when the process still runs after that time or ended with
// another code. It needs the process handle, so it has no answer after Stop.
bool StandInDesktop::EndedMidRequest() const {
  DWORD exitCode = 0;
  return process_ != nullptr && WaitForSingleObject(process_.get(), kStopTimeoutMs) == WAIT_OBJECT_0 &&
         GetExitCodeProcess(process_.get(), &exitCode) != FALSE &&
         exitCode == static_cast<DWORD>(kStandInEndedMidRequest);
}

// May be called again, as the cleared handle makes a second call do nothing.
void StandInDesktop::Stop() {
  if (process_ == nullptr) {
    return;
  }
  // A stand-in that hangs ends its hang first, so that it closes by itself and revokes
  // its folder view's class rather than being killed.
  if (const UniqueHandle stopHanging(OpenEventW(EVENT_MODIFY_STATE, FALSE, kStandInStopHangingEvent));
      stopHanging != nullptr) {
    SetEvent(stopHanging.get());
  }
  if (control_ != nullptr) {
    PostMessageW(control_, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(process_.get(), kStopTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), kStopTimeoutMs);
  }
  process_.reset();
  control_ = nullptr;
  listView_ = nullptr;
}

}  // namespace test_support
