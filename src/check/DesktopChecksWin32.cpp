#include "check/DesktopChecksWin32.h"

#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "check/CheckReads.h"
#include "check/CheckRules.h"
#include "check/CheckWords.h"
#include "check/CommandRunWin32.h"
#include "check/SystemReportWin32.h"
#include "desktop/DesktopRead.h"
#include "desktop/FolderViewWayWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "desktop/SystemPlatform.h"
#include "platform/Bytes.h"
#include "platform/ComWin32.h"
#include "platform/SystemFunctionsWin32.h"
#include "platform/Utf16Win32.h"
#include "slots/SlotFolder.h"

namespace pelmora::check {

namespace {

// The check's three temporary slots (indexes): the list view's save, the folder view's,
// the load's.
constexpr int kListViewSlot = 0;
constexpr int kFolderViewSlot = 1;
constexpr int kLoadSlot = 2;

std::string HandleText(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  return text;
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  ::GetClassNameA(window, name, static_cast<int>(sizeof name));
  return name;
}

// A label as a tester reads it: the UTF-16 name where there is one, else the 8-bit label
// read in the system code page.
std::string Readable(const ReadItem& item, const CodePage& codePage) {
  return ToUtf8(ToWideUnits(item.utf16 ? *item.utf16 : codePage.ToUtf16(item.bytes)));
}

// A slot file's bytes, or empty when it cannot be read.
std::optional<std::string> SlotBytes(FileServices& files, const std::u16string& folder, int slotIndex) {
  std::unique_ptr<OpenFile> file = files.OpenForReading(SlotFilePath(DataFolder{files, folder}, slotIndex));
  if (!file) {
    return std::nullopt;
  }
  std::string bytes;
  std::byte chunk[4096];
  for (std::size_t got; (got = file->Read(chunk)) > 0;) {
    const auto* first = reinterpret_cast<const char*>(chunk);
    bytes.append(first, first + got);
  }
  return bytes;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    joined += (joined.empty() ? "\"" : "; \"") + text + "\"";
  }
  return joined;
}

// What one check reports: its verdict and its details.
struct Line {
  Verdict verdict = Verdict::Info;
  std::string details;
};

// The file of the program that owns a window, as the system names it; empty where it would
// not tell.
std::string ProgramOf(HWND window) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  return ToUtf8(ProgramFileOf(processId));
}

// One run of the checks, on the desktop that they share: how it was found, its icons as
// the list view gave them at the start, the icon that the moving checks move, and what
// was done to it. All of that is its own, changed only by its steps below; the checks
// read it, and ask it to read, move and refresh the desktop.
class CheckRun {
 public:
  CheckRun(const CheckSettings& settings, const CheckServices& services) : settings_(settings), services_(services) {}

  const CheckSettings& Settings() const { return settings_; }
  const CheckServices& Services() const { return services_; }

  // ---- Its steps ----

  // Finds the desktop as the program does, its folder view reached where the program
  // reaches it.
  void Find() {
    found_ = LocateShellDesktop(services_.codePage, WayChoice::Program);
    NoteAnswer(found_.folderViewReached);
    if (found_.folderViewReached == Reply::Done) {
      folder_ = found_.folderViewWay.get();
    }
    if (found_.listView != nullptr) {
      holder_ = {found_.located.platform.majorVersion, ProgramOf(found_.listView)};
    }
  }

  // Reads every icon through the list view: where each one goes back to.
  void ReadStart() {
    try {
      start_ = Read(*found_.listViewWay, kPlacesAndLabels);
    } catch (const std::exception&) {
      // The checks that need the icons say that they could not be read.
      start_ = DesktopRead{Reply::Unsupported, {}};
    }
  }

  // Every item through way, as the check reads a way (ReadWay).
  DesktopRead Read(DesktopIcons& way, ItemParts parts) {
    DesktopRead read = ReadWay(way, parts);
    NoteAnswer(read.reply);
    return read;
  }

  // The list view's item count as it answers it.
  DesktopAnswer<std::int64_t> ListViewCount() {
    const DesktopAnswer<std::int64_t> count = found_.listViewWay->GetIconCount();
    NoteAnswer(count.reply);
    return count;
  }

  // What the moving checks need (WhyNotMove); the icon to move and its free place are
  // chosen the first time they can be.
  MoveConditions ForMoves() {
    ChooseTarget();
    return {settings_.readOnly,
            silent_,
            start_.reply,
            start_.items.size(),
            ArrangementOf(*found_.listViewWay) == Reply::ArrangesItself,
            freePlace_.has_value()};
  }

  // Where every item stands now, by the list view.
  DesktopRead Positions() { return Read(*found_.listViewWay, kPlaces); }

  std::optional<IconPoint> TargetNow() {
    const DesktopRead now = Positions();
    const auto index = static_cast<std::size_t>(target_);
    if (now.reply != Reply::Done || index >= now.items.size() || !now.items[index].there) {
      return std::nullopt;
    }
    return now.items[index].at;
  }

  // Refreshes the desktop as F5 does, then waits until the icons have settled
  // (SettlingAfter).
  Settling RefreshAndSettle() {
    if (folder_ == nullptr) {
      return {SettleEnd::NoFolderView, Reply::Done};
    }
    const Reply refreshed = folder_->Refresh();
    NoteAnswer(refreshed);
    if (refreshed != Reply::Done) {
      return {SettleEnd::RefreshFailed, refreshed};
    }
    DesktopRead before = Positions();
    if (before.reply != Reply::Done) {
      return {SettleEnd::Unreadable, before.reply};
    }
    const DWORD begun = ::GetTickCount();
    for (;;) {
      ::Sleep(kSettleReadGapMs);
      DesktopRead after = Positions();
      // Unsigned arithmetic: right across the tick count's wrap.
      if (const std::optional<Settling> settling = SettlingAfter(before, after, ::GetTickCount() - begun)) {
        return *settling;
      }
      before = std::move(after);
    }
  }

  // Moves the target to the free place through way, and reads where it then stands.
  MoveTaken MoveTarget(DesktopIcons& way) {
    moved_ = true;
    const IconMove move{target_, freePlace_->x, freePlace_->y};
    const Reply reply = way.MoveIcons(std::span<const IconMove>(&move, 1));
    NoteAnswer(reply);
    if (reply != Reply::Done) {
      return {MoveEnd::NotCarriedOut, reply, {}};
    }
    const std::optional<IconPoint> now = TargetNow();
    switch (StandingOf(now, StartOfTarget())) {
      case Standing::Unreadable: return {MoveEnd::Unreadable, Reply::Done, {}};
      case Standing::At: return {MoveEnd::Stayed, Reply::Done, *now};
      case Standing::Elsewhere: break;
    }
    return {MoveEnd::Moved, Reply::Done, *now};
  }

  // Moves every icon that stands elsewhere than at the start back through the way that
  // lasts, and refreshes. False when the icons could not be read or moved.
  bool PutMovedBack() {
    if (!moved_) {
      return true;
    }
    const DesktopRead now = Positions();
    if (now.reply != Reply::Done) {
      return false;
    }
    const std::vector<IconMove> moves = MovesBack(now.items, start_.items);
    MoveBatch batch(LastingWay());
    for (const IconMove& move : moves) {
      const Reply reply = batch.Add(move);
      NoteAnswer(reply);
      if (reply != Reply::Done) {
        return false;
      }
    }
    const Reply reply = batch.Send();
    NoteAnswer(reply);
    if (reply != Reply::Done) {
      return false;
    }
    if (!moves.empty()) {
      RefreshAndSettle();
    }
    return !silent_;
  }

  // ---- What it found and did ----

  // The desktop as the locate found it.
  const FoundDesktop& Found() const { return found_; }
  // Who holds the desktop: where Explorer of Windows Vista or later does, a folder-view or
  // moving check that could not begin failed (NotBegunFails).
  const DesktopHolder& Holder() const { return holder_; }
  HWND ListView() const { return found_.listView; }
  ListViewWay& List() const { return *found_.listViewWay; }
  // The folder-view way as the program would take it (none before Windows Vista) and how
  // reaching it went; the folder view once it led to the desktop's view: the checks of
  // that way and the refresh take it.
  const FolderViewWay* FolderViewWayTaken() const { return found_.folderViewWay.get(); }
  Reply FolderViewReached() const { return found_.folderViewReached; }
  FolderViewWay* Folder() const { return folder_; }
  // The way whose moves the desktop keeps: the folder view where there is one.
  DesktopIcons& LastingWay() const { return folder_ ? static_cast<DesktopIcons&>(*folder_) : *found_.listViewWay; }

  // Every icon as the list view gave it at the start: where each one goes back to.
  const DesktopRead& Start() const { return start_; }
  // Every start icon's label as a tester reads it, by index.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ReadItem& item : start_.items) {
      names.push_back(Readable(item, services_.codePage));
    }
    return names;
  }

  // The icon that the moving checks move, once a moving check began (Moved).
  std::size_t Target() const { return static_cast<std::size_t>(target_); }
  std::string TargetText() const {
    return "icon #" + std::to_string(target_) + " \"" + Readable(start_.items[Target()], services_.codePage) + "\"";
  }
  IconPoint StartOfTarget() const { return start_.items[Target()].at; }
  // Where the target was moved to.
  const std::optional<IconPoint>& PlaceOfTarget() const { return freePlace_; }

  // Whether a move was sent (also one that was not answered: it may still be carried out).
  bool Moved() const { return moved_; }
  // Whether the shell stopped answering.
  bool Silent() const { return silent_; }

 private:
  // Remembers a shell that stopped answering: nothing more is asked of it but the put-back.
  void NoteAnswer(Reply reply) {
    if (reply == Reply::NoAnswer) {
      silent_ = true;
    }
  }

  // The icon to move and where (TargetIcon, FreePlace on the primary display), once the
  // start gave icons to choose from.
  void ChooseTarget() {
    if (target_ >= 0 || start_.reply != Reply::Done || start_.items.empty()) {
      return;
    }
    target_ = static_cast<int>(TargetIcon(start_.items));
    std::vector<IconPoint> icons;
    for (const ReadItem& item : start_.items) {
      icons.push_back(item.at);
    }
    const ScreenSize screen = services_.user.GetScreenSize();
    // The list view spans every display; its origin is the top left of them all.
    const Area primary{-::GetSystemMetrics(SM_XVIRTUALSCREEN), -::GetSystemMetrics(SM_YVIRTUALSCREEN), screen.width,
                       screen.height};
    freePlace_ =
        FreePlace(icons, primary, {::GetSystemMetrics(SM_CXICONSPACING), ::GetSystemMetrics(SM_CYICONSPACING)});
  }

  const CheckSettings& settings_;
  const CheckServices& services_;
  FoundDesktop found_;
  DesktopHolder holder_;
  // The folder view once it led to the desktop's view.
  FolderViewWay* folder_ = nullptr;
  DesktopRead start_{Reply::Unsupported, {}};
  // The icon that the moving checks move (-1: not chosen yet), and the free place it goes to.
  int target_ = -1;
  std::optional<IconPoint> freePlace_;
  bool moved_ = false;
  bool silent_ = false;
};

// A folder-view or moving check that could not begin, saying why: skipped, or failed where
// the desktop should have let it run (NotBegunFails), saying what was missing there.
Line NotBegun(const CheckRun& run, std::string why, bool testerChoseReadsOnly = false) {
  if (NotBegunFails(run.Holder(), testerChoseReadsOnly)) {
    return {Verdict::Fail, "missing on Explorer's desktop of Windows Vista or later: " + why};
  }
  return {Verdict::Skip, std::move(why)};
}

// desktop-found: where the list view is, through which windows, and how many icons it has.
Line DesktopFound(CheckRun& run) {
  if (run.ListView() == nullptr) {
    const std::int32_t platformId = run.Found().located.platform.PlatformId;
    return {Verdict::Fail, KnownPlatform(platformId)
                               ? "no desktop list view under Progman, in a WorkerW or at the top level"
                               : "a platform that the program does not know (" + std::to_string(platformId) + ")"};
  }
  // The windows from the top level down to the list view.
  std::vector<HWND> chain;
  for (HWND window = run.ListView(); window != nullptr && window != ::GetDesktopWindow();
       window = ::GetAncestor(window, GA_PARENT)) {
    chain.insert(chain.begin(), window);
  }
  const std::string holder = chain.size() > 1 ? ClassOf(chain.front()) : "a top-level list view";
  std::string windows;
  for (HWND window : chain) {
    windows += (windows.empty() ? "" : " > ") + ClassOf(window) + " " + HandleText(window);
  }
  const DesktopAnswer<std::int64_t> count = run.ListViewCount();
  const std::string icons =
      count.reply == Reply::Done ? std::to_string(count.value) + " icons" : "the list view did not tell its count";
  const std::string program =
      run.Holder().program.empty() ? "a program the system would not name" : run.Holder().program;
  return {Verdict::Ok, "in " + holder + ": " + windows + "; " + icons + "; held by " + program};
}

// folder-view: each step of the road to the desktop's folder view, and where it led.
Line FolderView(CheckRun& run) {
  const FolderViewWay* folderView = run.FolderViewWayTaken();
  if (folderView == nullptr) {
    return NotBegun(run, "before Windows Vista: the program takes the list view");
  }
  std::string steps;
  for (const RoadStep& step : folderView->Road().steps) {
    steps += (steps.empty() ? "" : ", ") + std::string(step.call) + " " + HresultText(step.result);
  }
  HWND viewWindow = ::GetAncestor(run.ListView(), GA_PARENT);
  const HWND reached = folderView->Road().viewWindow;
  const std::string holds = reached == nullptr ? "no view window"
                                               : "view window " + HandleText(reached) +
                                                     " holds the list view: " + (reached == viewWindow ? "yes" : "no");
  if (run.FolderViewReached() == Reply::NoAnswer) {
    return {Verdict::Fail, NoAnswerWords() + "; " + steps};
  }
  if (run.FolderViewReached() == Reply::Done) {
    return {Verdict::Ok, steps + "; " + holds};
  }
  // The program then takes the list view, as it does where no folder view is served.
  return NotBegun(
      run, "no folder view (the program takes the list view): " + (steps.empty() ? "no step" : steps) + "; " + holds);
}

// same-icons: the 8-bit labels, UTF-16 names and places on both ways, index by index.
Line SameIcons(CheckRun& run) {
  if (run.Folder() == nullptr) {
    return NotBegun(run, "no folder view");
  }
  const DesktopRead& start = run.Start();
  if (start.reply != Reply::Done) {
    return {Verdict::Fail, "the list view could not be read" + NoAnswerSuffix(start.reply)};
  }
  const DesktopRead viewed = run.Read(*run.Folder(), kPlacesAndLabels);
  if (viewed.reply != Reply::Done) {
    return {Verdict::Fail, "the folder view could not be read" + NoAnswerSuffix(viewed.reply)};
  }
  const std::vector<Mismatch> mismatches = CompareWays(start.items, viewed.items);
  if (!mismatches.empty()) {
    return {Verdict::Fail, WaysMismatchWords(mismatches, start.items, viewed.items, run.Names())};
  }
  return {Verdict::Ok, std::to_string(start.items.size()) +
                           " icons: 8-bit labels, UTF-16 names and positions the same on both ways, index by index"};
}

// same-slot: the program's save on either way alone, byte for byte.
Line SameSlot(CheckRun& run) {
  if (run.Folder() == nullptr) {
    return NotBegun(run, "no folder view");
  }
  if (run.Silent()) {
    return NotBegun(run, "the shell stopped answering");
  }
  const CheckServices& services = run.Services();
  const std::u16string& slotFolder = run.Settings().slotFolder;
  LocatedAccess listView = OneWay(run.Found(), run.Found().listViewWay);
  LocatedAccess folderView = OneWay(run.Found(), run.Found().folderViewWay);
  std::vector<std::string> told = RunCommand(Command::Save, listView, services, slotFolder, kListViewSlot);
  const std::vector<std::string> toldToo = RunCommand(Command::Save, folderView, services, slotFolder, kFolderViewSlot);
  told.insert(told.end(), toldToo.begin(), toldToo.end());
  const std::optional<std::string> first = SlotBytes(services.files, slotFolder, kListViewSlot);
  const std::optional<std::string> second = SlotBytes(services.files, slotFolder, kFolderViewSlot);
  if (!told.empty() || !first || !second) {
    return {Verdict::Fail,
            std::string("a save did not write its slot") + (told.empty() ? "" : ": the program said " + Joined(told))};
  }
  const SlotsCompared compared = CompareSlots(*first, *second);
  if (compared.same) {
    return {Verdict::Ok, "the list view's and the folder view's saves: " + std::to_string(first->size()) +
                             " bytes each, byte for byte the same"};
  }
  return {Verdict::Fail, SlotsDifferWords(*first, *second, compared)};
}

// list-view-move-lasts: whether a move sent to the list view stays past a refresh; on
// Windows 10 and 11 it does not, which is no failure.
Line ListViewMoveLasts(CheckRun& run) {
  if (const MoveBlock block = WhyNotMove(run.ForMoves()); block != MoveBlock::None) {
    return NotBegun(run, WordsOf(block), block == MoveBlock::ReadOnly);
  }
  const MoveTaken move = run.MoveTarget(run.List());
  if (move.end != MoveEnd::Moved) {
    return {Verdict::Info, "not known: " + run.TargetText() + ": " + WordsOf(move)};
  }
  const std::string done = run.TargetText() + " moved by LVM_SETITEMPOSITION from " + PointText(run.StartOfTarget()) +
                           " to " + PointText(move.at);
  if (const Settling settling = run.RefreshAndSettle(); settling.end != SettleEnd::Settled) {
    return {Verdict::Info, "not known: " + done + "; " + WordsOf(settling)};
  }
  const std::optional<IconPoint> after = run.TargetNow();
  const Standing standing = StandingOf(after, move.at);
  if (standing == Standing::Unreadable) {
    return {Verdict::Info, "not known: " + done + "; then it could not be read"};
  }
  return {Verdict::Info, std::string(standing == Standing::At ? "yes" : "no") + ": " + done +
                             "; after the refresh at " + PointText(*after)};
}

// Whether a moving check can begin: the desktop allows moves, and every icon that an
// earlier check moved stands where it stood again. Otherwise the check's line, which says
// why; next names what could not begin.
std::optional<Line> NotReadyToMove(CheckRun& run, const char* next) {
  if (const MoveBlock block = WhyNotMove(run.ForMoves()); block != MoveBlock::None) {
    return NotBegun(run, WordsOf(block), block == MoveBlock::ReadOnly);
  }
  if (!run.PutMovedBack()) {
    return Line{Verdict::Fail, "the icons could not be put back before " + std::string(next) +
                                   NoAnswerSuffix(run.Silent() ? Reply::NoAnswer : Reply::Done)};
  }
  return std::nullopt;
}

// folder-view-move-lasts: whether a move through the folder view stays past a refresh.
Line FolderViewMoveLasts(CheckRun& run) {
  if (run.Folder() == nullptr) {
    return NotBegun(run, "no folder view");
  }
  // The list view's move may have lasted: the icon starts from its place again.
  if (std::optional<Line> notReady = NotReadyToMove(run, "the move")) {
    return std::move(*notReady);
  }
  const MoveTaken move = run.MoveTarget(*run.Folder());
  if (move.end != MoveEnd::Moved) {
    return {Verdict::Fail, run.TargetText() + ": " + WordsOf(move)};
  }
  const std::string done = run.TargetText() + " moved by SelectAndPositionItems from " +
                           PointText(run.StartOfTarget()) + " to " + PointText(move.at);
  if (const Settling settling = run.RefreshAndSettle(); settling.end != SettleEnd::Settled) {
    return {Verdict::Fail, done + "; " + WordsOf(settling)};
  }
  const std::optional<IconPoint> after = run.TargetNow();
  if (StandingOf(after, move.at) == Standing::At) {
    return {Verdict::Ok, done + "; after the refresh still there"};
  }
  return {Verdict::Fail,
          done + "; after the refresh " + (after ? "at " + PointText(*after) : std::string("not readable"))};
}

// load-lasts: the program's own save and load put a moved icon back, and every icon stays
// at its saved place past a refresh.
Line LoadLasts(CheckRun& run) {
  if (std::optional<Line> notReady = NotReadyToMove(run, "the save")) {
    return std::move(*notReady);
  }
  const CheckServices& services = run.Services();
  const std::u16string& slotFolder = run.Settings().slotFolder;
  // The commands run on the desktop that the check found and judges through, on the way
  // that the program chose for it, with its fallback.
  LocatedAccess shell(run.Found().located);
  if (const std::vector<std::string> told = RunCommand(Command::Save, shell, services, slotFolder, kLoadSlot);
      !told.empty()) {
    return {Verdict::Fail, "the save said " + Joined(told)};
  }
  const DesktopRead saved = run.Positions();
  if (saved.reply != Reply::Done) {
    return {Verdict::Fail, "the icons could not be read after the save" + NoAnswerSuffix(saved.reply)};
  }
  const MoveTaken move = run.MoveTarget(run.LastingWay());
  if (move.end != MoveEnd::Moved) {
    return {Verdict::Fail, run.TargetText() + ": " + WordsOf(move)};
  }
  if (const std::vector<std::string> told = RunCommand(Command::Load, shell, services, slotFolder, kLoadSlot);
      !told.empty()) {
    return {Verdict::Fail, "the load said " + Joined(told)};
  }
  const Settling settling = run.RefreshAndSettle();
  if (run.Silent()) {
    return {Verdict::Fail, "the shell stopped answering after the load"};
  }
  const std::string done =
      "saved into a temporary slot, " + run.TargetText() + " moved to " + PointText(move.at) + ", loaded, " +
      (settling.end != SettleEnd::Settled ? "not refreshed (" + WordsOf(settling) + ")" : "refreshed");
  const DesktopRead now = run.Positions();
  if (now.reply != Reply::Done) {
    return {Verdict::Fail, done + "; then the icons could not be read" + NoAnswerSuffix(now.reply)};
  }
  if (const std::vector<Mismatch> mismatches = CompareWithSaved(now.items, saved.items); !mismatches.empty()) {
    return {Verdict::Fail, done + "; " + SavedMismatchWords(mismatches, now.items, saved.items)};
  }
  const IconPoint savedPlace = saved.items[run.Target()].at;
  return {Verdict::Ok,
          done + ": it stands at its saved place " + PointText(savedPlace) + " and every other icon where it stood"};
}

// put-back: every icon that a check moved goes back through the way that lasts, and every
// icon stands where it stood at the start.
Line PutBack(CheckRun& run) {
  const DesktopRead& start = run.Start();
  if (start.reply != Reply::Done) {
    return {run.Moved() ? Verdict::Fail : Verdict::Skip,
            "the icons could not be read at the start" + NoAnswerSuffix(start.reply)};
  }
  const bool putBack = run.PutMovedBack();
  const DesktopRead now = putBack ? run.Positions() : DesktopRead{Reply::NoAnswer, {}};
  if (now.reply != Reply::Done) {
    std::string what = "could not put back";
    if (run.Moved()) {
      const std::optional<IconPoint>& place = run.PlaceOfTarget();
      what += " " + run.TargetText() + ": it stood at " + PointText(run.StartOfTarget()) + " and was moved to " +
              (place ? PointText(*place) : std::string("another place"));
    }
    return {Verdict::Fail,
            what + (run.Silent() ? "; " + NoAnswerWords() : std::string("; the icons could not be read or moved"))};
  }
  const std::vector<Mismatch> mismatches = CompareWithStart(now.items, start.items);
  if (!mismatches.empty()) {
    return {Verdict::Fail,
            "not where they stood: " + StartMismatchWords(mismatches, now.items, start.items, run.Names())};
  }
  return {Verdict::Ok,
          "every icon (" + std::to_string(now.items.size()) + ") stands where it stood at the start" +
              (run.Moved() ? ", put back through the " + std::string(run.Folder() ? "folder view" : "list view")
                           : ", nothing was moved")};
}

// Whether the user stopped the checks (Ctrl-C) before a step.
enum class Stopped { No, ByUser };

// Runs one check into the report, or says that the user stopped the checks before it. An
// error inside a request ends this check only: the others still run, and the put-back
// after them.
void Step(Report& report, const char* name, Line (*check)(CheckRun&), CheckRun& run, Stopped stopped) {
  if (stopped == Stopped::ByUser) {
    report.Add(Verdict::Skip, name, "stopped by the user (Ctrl-C)");
    return;
  }
  try {
    const Line line = check(run);
    report.Add(line.verdict, name, line.details);
  } catch (const std::exception& error) {
    report.Add(Verdict::Fail, name, std::string("error: ") + error.what());
  } catch (...) {
    report.Add(Verdict::Fail, name, "error of an unknown kind");
  }
}

}  // namespace

bool RunDesktopChecks(Report& report, const CheckSettings& settings, const CheckServices& services) {
  CheckRun run(settings, services);
  run.Find();
  report.Add(Verdict::Info, "system", SystemReport(services.user, run.ListView()));
  const Line found = DesktopFound(run);
  report.Add(found.verdict, "desktop-found", found.details);
  if (run.ListView() == nullptr) {
    for (const char* name : {"folder-view", "same-icons", "same-slot", "list-view-move-lasts", "folder-view-move-lasts",
                             "load-lasts", "put-back"}) {
      report.Add(Verdict::Skip, name, "no desktop");
    }
    return false;
  }
  const auto stopped = [&settings] {
    return settings.stop != nullptr && settings.stop->load() ? Stopped::ByUser : Stopped::No;
  };
  Step(report, "folder-view", FolderView, run, stopped());
  if (stopped() == Stopped::No) {
    run.ReadStart();
  }
  Step(report, "same-icons", SameIcons, run, stopped());
  Step(report, "same-slot", SameSlot, run, stopped());
  Step(report, "list-view-move-lasts", ListViewMoveLasts, run, stopped());
  Step(report, "folder-view-move-lasts", FolderViewMoveLasts, run, stopped());
  Step(report, "load-lasts", LoadLasts, run, stopped());
  // Runs whatever happened before, Ctrl-C included: it is what puts the desktop back.
  Step(report, "put-back", PutBack, run, Stopped::No);
  return true;
}

}  // namespace pelmora::check
