#include "check/DesktopChecksWin32.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "check/CheckRules.h"
#include "check/CheckWords.h"
#include "check/CommandRunWin32.h"
#include "check/SystemReportWin32.h"
#include "desktop/FolderViewWayWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/LocatorWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "desktop/SystemPlatform.h"
#include "platform/Bytes.h"
#include "platform/Utf16Win32.h"
#include "slots/SlotFolder.h"

namespace pelmora::check {

namespace {

// The check's three temporary slots (indexes): the list view's save, the folder view's,
// the load's.
constexpr int kListViewSlot = 0;
constexpr int kFolderViewSlot = 1;
constexpr int kLoadSlot = 2;

// Reads every item's position and, with labels, its 8-bit label (the way's 8-bit answer:
// LVM_GETITEMA on the list view) and its UTF-16 name (LVM_GETITEMW on the list view), each
// through the way's own requests.
Items ReadItems(DesktopIcons& way, bool labels) {
  Items read;
  const DesktopAnswer<std::int64_t> count = way.GetIconCount();
  if (count.reply != Reply::Done) {
    read.reply = WholeDesktopReply(count.reply);
    return read;
  }
  // The buffers are closed however the read ends, also where they could not be opened.
  const OpenIconBuffer positions = way.OpenBuffer(IconBuffer::Positions);
  std::optional<OpenIconBuffer> names;
  if (labels) {
    names.emplace(way.OpenBuffer(IconBuffer::Labels));
  }
  if (!positions.Usable() || (names && !names->Usable())) {
    read.reply = Reply::Unsupported;
    return read;
  }
  read.items.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(count.value, 0, 0xFFFF)));
  for (std::size_t i = 0; i < read.items.size(); ++i) {
    const int index = static_cast<int>(i);
    Item& item = read.items[i];
    const DesktopAnswer<IconPoint> position = way.GetIconPosition(index);
    if (EndsItemLoop(position.reply)) {
      read.reply = position.reply;
      return read;
    }
    item.there = position.reply == Reply::Done;
    item.at = position.value;
    if (!labels || !item.there) {
      continue;
    }
    const DesktopAnswer<std::string> label = way.GetIconLabel(index);
    const DesktopAnswer<IconLabel> name = way.GetIconLabelAndName(index);
    if (EndsItemLoop(label.reply) || EndsItemLoop(name.reply)) {
      read.reply = EndsItemLoop(label.reply) ? label.reply : name.reply;
      return read;
    }
    item.there = label.reply == Reply::Done && name.reply == Reply::Done;
    item.bytes = std::string(TextBeforeZero(label.value));
    item.utf16 = name.value.utf16;
  }
  return read;
}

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

std::string HResultText(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
  return text;
}

// A label as a tester reads it: the UTF-16 name where there is one, else the 8-bit label
// read in the system code page.
std::string Readable(const Item& item, const CodePage& codePage) {
  if (item.utf16) {
    return ToUtf8(std::wstring(item.utf16->begin(), item.utf16->end()));
  }
  const std::u16string read = codePage.ToUtf16(item.bytes);
  return ToUtf8(std::wstring(read.begin(), read.end()));
}

// A slot file's bytes, or empty when it cannot be read.
std::optional<std::string> SlotBytes(FileServices& files, const std::string& folder, int slotIndex) {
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

// The desktop that the checks share: how it was found, its icons as the list view gave
// them at the start, the icon that the moving checks move, and what was done to it. The
// requests that more than one check makes are its own.
class CheckedDesktop {
 public:
  CheckedDesktop(const CheckSettings& checkSettings, const CheckServices& checkServices)
      : settings(checkSettings), services(checkServices) {}

  // Remembers a shell that stopped answering: nothing more is asked of it but the put-back.
  void NoteAnswer(Reply reply) {
    if (reply == Reply::NoAnswer) {
      silent = true;
    }
  }

  // Takes the road to the folder view where the program takes it, unless the shell has
  // stopped answering; folder is set once it led to the desktop's view.
  void ReachFolderView() {
    road = silent ? nullptr : FolderViewWayFor(listView, platform);
    if (road) {
      roadReply = road->Reach();
      NoteAnswer(roadReply);
      if (roadReply == Reply::Done) {
        folder = road.get();
      }
    }
  }

  // Reads every icon through the list view: where each one goes back to.
  void ReadStart() {
    try {
      start = ReadItems(*list, true);
    } catch (const std::exception&) {
      // The checks that need the icons say that they could not be read.
      start = Items{Reply::Unsupported, {}};
    }
    NoteAnswer(start.reply);
  }

  // The way whose moves the desktop keeps: the folder view where there is one.
  DesktopIcons& LastingWay() { return folder ? static_cast<DesktopIcons&>(*folder) : *list; }

  // Every start icon's label as a tester reads it, by index.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Item& item : start.items) {
      names.push_back(Readable(item, services.codePage));
    }
    return names;
  }

  // Why the moving checks cannot run, or None when they can.
  MoveBlock WhyNotMove() {
    if (settings.readOnly) {
      return MoveBlock::ReadOnly;
    }
    if (silent) {
      return MoveBlock::ShellSilent;
    }
    if (start.reply != Reply::Done) {
      return MoveBlock::NotRead;
    }
    if (start.items.empty()) {
      return MoveBlock::NoIcon;
    }
    const DesktopAnswer<bool> arranges = list->ArrangesAutomatically();
    if (arranges.reply == Reply::Done && arranges.value) {
      return MoveBlock::ArrangesItself;
    }
    if (!Target()) {
      return MoveBlock::NoFreePlace;
    }
    return MoveBlock::None;
  }

  // The icon to move and where (TargetIcon, FreePlace on the primary display); chosen once.
  bool Target() {
    if (target >= 0) {
      return freePlace.has_value();
    }
    target = static_cast<int>(TargetIcon(start.items));
    std::vector<IconPoint> icons;
    for (const Item& item : start.items) {
      icons.push_back(item.at);
    }
    const ScreenSize screen = services.user.GetScreenSize();
    // The list view spans every display; its origin is the top left of them all.
    const Area primary{-::GetSystemMetrics(SM_XVIRTUALSCREEN), -::GetSystemMetrics(SM_YVIRTUALSCREEN), screen.width,
                       screen.height};
    freePlace = FreePlace(icons, primary, {::GetSystemMetrics(SM_CXICONSPACING), ::GetSystemMetrics(SM_CYICONSPACING)});
    return freePlace.has_value();
  }

  std::string TargetText() const {
    const Item& item = start.items[static_cast<std::size_t>(target)];
    return "icon #" + std::to_string(target) + " \"" + Readable(item, services.codePage) + "\"";
  }

  IconPoint StartOfTarget() const { return start.items[static_cast<std::size_t>(target)].at; }

  // Where every item stands now, by the list view.
  Items Positions() {
    Items read = ReadItems(*list, false);
    NoteAnswer(read.reply);
    return read;
  }

  std::optional<IconPoint> TargetNow() {
    const Items now = Positions();
    const auto index = static_cast<std::size_t>(target);
    if (now.reply != Reply::Done || index >= now.items.size() || !now.items[index].there) {
      return std::nullopt;
    }
    return now.items[index].at;
  }

  // Refreshes the desktop as F5 does, then waits until two reads kSettleReadGapMs apart
  // agree, for no longer than kSettleLimitMs.
  Settling RefreshAndSettle() {
    if (folder == nullptr) {
      return {SettleEnd::NoFolderView, Reply::Done};
    }
    const Reply refreshed = folder->Refresh();
    NoteAnswer(refreshed);
    if (refreshed != Reply::Done) {
      return {SettleEnd::RefreshFailed, refreshed};
    }
    Items before = Positions();
    const DWORD begun = ::GetTickCount();
    while (before.reply == Reply::Done) {
      ::Sleep(kSettleReadGapMs);
      Items after = Positions();
      if (after.reply != Reply::Done) {
        return {SettleEnd::Unreadable, after.reply};
      }
      if (SamePlaces(before.items, after.items)) {
        return {SettleEnd::Settled, Reply::Done};
      }
      // Unsigned arithmetic: right across the tick count's wrap.
      if (::GetTickCount() - begun >= kSettleLimitMs) {
        return {SettleEnd::StillMoving, Reply::Done};
      }
      before = std::move(after);
    }
    return {SettleEnd::Unreadable, before.reply};
  }

  // Moves the target to the free place through way, and reads where it then stands.
  MoveTaken MoveTarget(DesktopIcons& way) {
    moved = true;
    const IconMove move{target, freePlace->x, freePlace->y};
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
    if (!moved) {
      return true;
    }
    const Items now = Positions();
    if (now.reply != Reply::Done) {
      return false;
    }
    const std::vector<IconMove> moves = MovesBack(now.items, start.items);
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
    return !silent;
  }

  const CheckSettings& settings;
  const CheckServices& services;
  HWND listView = nullptr;
  std::unique_ptr<ListViewWay> list;
  // What the platform query reported when the desktop was found.
  SystemPlatform platform;
  // The road to the folder view as it went (none before Windows Vista), and folder once
  // it led to the desktop's view: the checks of that way and the refresh take it.
  std::unique_ptr<FolderViewWay> road;
  Reply roadReply = Reply::Unsupported;
  FolderViewWay* folder = nullptr;
  // Every icon as the list view gave it at the start: where each one goes back to.
  Items start{Reply::Unsupported, {}};
  // The icon that the moving checks move (-1: not chosen yet), and the free place it goes to.
  int target = -1;
  std::optional<IconPoint> freePlace;
  // Whether a move was sent (also one that was not answered: it may still be carried out).
  bool moved = false;
  // Whether the shell stopped answering.
  bool silent = false;
};

// desktop-found: where the list view is, through which windows, and how many icons it has.
Line DesktopFound(CheckedDesktop& desktop) {
  const FoundListView found = LocateDesktop();
  desktop.platform = found.platform;
  desktop.listView = found.window;
  if (desktop.listView == nullptr) {
    return {Verdict::Fail,
            KnownPlatform(desktop.platform.PlatformId)
                ? "no desktop list view under Progman, in a WorkerW or at the top level"
                : "a platform that the program does not know (" + std::to_string(desktop.platform.PlatformId) + ")"};
  }
  desktop.list = ListViewWayTo(desktop.listView, desktop.platform.PlatformId);
  // The windows from the top level down to the list view.
  std::vector<HWND> chain;
  for (HWND window = desktop.listView; window != nullptr && window != ::GetDesktopWindow();
       window = ::GetAncestor(window, GA_PARENT)) {
    chain.insert(chain.begin(), window);
  }
  const std::string holder = chain.size() > 1 ? ClassOf(chain.front()) : "a top-level list view";
  std::string windows;
  for (HWND window : chain) {
    windows += (windows.empty() ? "" : " > ") + ClassOf(window) + " " + HandleText(window);
  }
  const DesktopAnswer<std::int64_t> count = desktop.list->GetIconCount();
  desktop.NoteAnswer(count.reply);
  const std::string icons =
      count.reply == Reply::Done ? std::to_string(count.value) + " icons" : "the list view did not tell its count";
  return {Verdict::Ok, "in " + holder + ": " + windows + "; " + icons};
}

// folder-view: each step of the road to the desktop's folder view, and where it led.
Line FolderView(CheckedDesktop& desktop) {
  if (desktop.silent) {
    return {Verdict::Fail, "not tried: the shell did not answer"};
  }
  if (!desktop.road) {
    return {Verdict::Skip, "before Windows Vista: the program takes the list view"};
  }
  std::string steps;
  for (const RoadStep& step : desktop.road->Road().steps) {
    steps += (steps.empty() ? "" : ", ") + std::string(step.call) + " " + HResultText(step.result);
  }
  HWND viewWindow = ::GetAncestor(desktop.listView, GA_PARENT);
  const HWND reached = desktop.road->Road().viewWindow;
  const std::string holds = reached == nullptr ? "no view window"
                                               : "view window " + HandleText(reached) +
                                                     " holds the list view: " + (reached == viewWindow ? "yes" : "no");
  if (desktop.roadReply == Reply::NoAnswer) {
    return {Verdict::Fail, NoAnswerWords() + "; " + steps};
  }
  if (desktop.roadReply == Reply::Done) {
    return {Verdict::Ok, steps + "; " + holds};
  }
  // The program then takes the list view, as it does where no folder view is served.
  return {Verdict::Skip,
          "no folder view (the program takes the list view): " + (steps.empty() ? "no step" : steps) + "; " + holds};
}

// same-icons: the 8-bit labels, UTF-16 names and places on both ways, index by index.
Line SameIcons(CheckedDesktop& desktop) {
  if (desktop.folder == nullptr) {
    return {Verdict::Skip, "no folder view"};
  }
  if (desktop.start.reply != Reply::Done) {
    return {Verdict::Fail, "the list view could not be read" + NoAnswerSuffix(desktop.start.reply)};
  }
  const Items viewed = ReadItems(*desktop.folder, true);
  desktop.NoteAnswer(viewed.reply);
  if (viewed.reply != Reply::Done) {
    return {Verdict::Fail, "the folder view could not be read" + NoAnswerSuffix(viewed.reply)};
  }
  const std::vector<Mismatch> mismatches = CompareWays(desktop.start.items, viewed.items);
  if (!mismatches.empty()) {
    return {Verdict::Fail, WaysMismatchWords(mismatches, desktop.start.items, viewed.items, desktop.Names())};
  }
  return {Verdict::Ok, std::to_string(desktop.start.items.size()) +
                           " icons: 8-bit labels, UTF-16 names and positions the same on both ways, index by index"};
}

// same-slot: the program's save on either way alone, byte for byte.
Line SameSlot(CheckedDesktop& desktop) {
  if (desktop.folder == nullptr) {
    return {Verdict::Skip, "no folder view"};
  }
  if (desktop.silent) {
    return {Verdict::Skip, "the shell stopped answering"};
  }
  const CheckServices& services = desktop.services;
  const std::string& slotFolder = desktop.settings.slotFolder;
  OneWayDesktop listView(LocateListViewWay);
  OneWayDesktop folderView(LocateFolderViewWay);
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
Line ListViewMoveLasts(CheckedDesktop& desktop) {
  if (const MoveBlock block = desktop.WhyNotMove(); block != MoveBlock::None) {
    return {Verdict::Skip, WordsOf(block)};
  }
  const MoveTaken move = desktop.MoveTarget(*desktop.list);
  if (move.end != MoveEnd::Moved) {
    return {Verdict::Info, "not known: " + desktop.TargetText() + ": " + WordsOf(move)};
  }
  const std::string done = desktop.TargetText() + " moved by LVM_SETITEMPOSITION from " +
                           PointText(desktop.StartOfTarget()) + " to " + PointText(move.at);
  if (const Settling settling = desktop.RefreshAndSettle(); settling.end != SettleEnd::Settled) {
    return {Verdict::Info, "not known: " + done + "; " + WordsOf(settling)};
  }
  const std::optional<IconPoint> after = desktop.TargetNow();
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
std::optional<Line> NotReadyToMove(CheckedDesktop& desktop, const char* next) {
  if (const MoveBlock block = desktop.WhyNotMove(); block != MoveBlock::None) {
    return Line{Verdict::Skip, WordsOf(block)};
  }
  if (!desktop.PutMovedBack()) {
    return Line{Verdict::Fail, "the icons could not be put back before " + std::string(next) +
                                   NoAnswerSuffix(desktop.silent ? Reply::NoAnswer : Reply::Done)};
  }
  return std::nullopt;
}

// folder-view-move-lasts: whether a move through the folder view stays past a refresh.
Line FolderViewMoveLasts(CheckedDesktop& desktop) {
  if (desktop.folder == nullptr) {
    return {Verdict::Skip, "no folder view"};
  }
  // The list view's move may have lasted: the icon starts from its place again.
  if (std::optional<Line> notReady = NotReadyToMove(desktop, "the move")) {
    return std::move(*notReady);
  }
  const MoveTaken move = desktop.MoveTarget(*desktop.folder);
  if (move.end != MoveEnd::Moved) {
    return {Verdict::Fail, desktop.TargetText() + ": " + WordsOf(move)};
  }
  const std::string done = desktop.TargetText() + " moved by SelectAndPositionItems from " +
                           PointText(desktop.StartOfTarget()) + " to " + PointText(move.at);
  if (const Settling settling = desktop.RefreshAndSettle(); settling.end != SettleEnd::Settled) {
    return {Verdict::Fail, done + "; " + WordsOf(settling)};
  }
  const std::optional<IconPoint> after = desktop.TargetNow();
  if (StandingOf(after, move.at) == Standing::At) {
    return {Verdict::Ok, done + "; after the refresh still there"};
  }
  return {Verdict::Fail,
          done + "; after the refresh " + (after ? "at " + PointText(*after) : std::string("not readable"))};
}

// load-lasts: the program's own save and load put a moved icon back, and every icon stays
// at its saved place past a refresh.
Line LoadLasts(CheckedDesktop& desktop) {
  if (std::optional<Line> notReady = NotReadyToMove(desktop, "the save")) {
    return std::move(*notReady);
  }
  const CheckServices& services = desktop.services;
  const std::string& slotFolder = desktop.settings.slotFolder;
  ShellDesktop shell;
  if (const std::vector<std::string> told = RunCommand(Command::Save, shell, services, slotFolder, kLoadSlot);
      !told.empty()) {
    return {Verdict::Fail, "the save said " + Joined(told)};
  }
  const Items saved = desktop.Positions();
  if (saved.reply != Reply::Done) {
    return {Verdict::Fail, "the icons could not be read after the save" + NoAnswerSuffix(saved.reply)};
  }
  const MoveTaken move = desktop.MoveTarget(desktop.LastingWay());
  if (move.end != MoveEnd::Moved) {
    return {Verdict::Fail, desktop.TargetText() + ": " + WordsOf(move)};
  }
  if (const std::vector<std::string> told = RunCommand(Command::Load, shell, services, slotFolder, kLoadSlot);
      !told.empty()) {
    return {Verdict::Fail, "the load said " + Joined(told)};
  }
  const Settling settling = desktop.RefreshAndSettle();
  if (desktop.silent) {
    return {Verdict::Fail, "the shell stopped answering after the load"};
  }
  const std::string done =
      "saved into a temporary slot, " + desktop.TargetText() + " moved to " + PointText(move.at) + ", loaded, " +
      (settling.end != SettleEnd::Settled ? "not refreshed (" + WordsOf(settling) + ")" : "refreshed");
  const Items now = desktop.Positions();
  if (now.reply != Reply::Done) {
    return {Verdict::Fail, done + "; then the icons could not be read" + NoAnswerSuffix(now.reply)};
  }
  if (const std::vector<Mismatch> mismatches = CompareWithSaved(now.items, saved.items); !mismatches.empty()) {
    return {Verdict::Fail, done + "; " + SavedMismatchWords(mismatches, now.items, saved.items)};
  }
  const IconPoint savedPlace = saved.items[static_cast<std::size_t>(desktop.target)].at;
  return {Verdict::Ok,
          done + ": it stands at its saved place " + PointText(savedPlace) + " and every other icon where it stood"};
}

// put-back: every icon that a check moved goes back through the way that lasts, and every
// icon stands where it stood at the start.
Line PutBack(CheckedDesktop& desktop) {
  if (desktop.start.reply != Reply::Done) {
    return {desktop.moved ? Verdict::Fail : Verdict::Skip,
            "the icons could not be read at the start" + NoAnswerSuffix(desktop.start.reply)};
  }
  const bool putBack = desktop.PutMovedBack();
  const Items now = putBack ? desktop.Positions() : Items{Reply::NoAnswer, {}};
  if (now.reply != Reply::Done) {
    std::string what = "could not put back";
    if (desktop.moved && desktop.target >= 0) {
      what += " " + desktop.TargetText() + ": it stood at " + PointText(desktop.StartOfTarget()) +
              " and was moved to " + (desktop.freePlace ? PointText(*desktop.freePlace) : std::string("another place"));
    }
    return {Verdict::Fail,
            what + (desktop.silent ? "; " + NoAnswerWords() : std::string("; the icons could not be read or moved"))};
  }
  const std::vector<Mismatch> mismatches = CompareWithStart(now.items, desktop.start.items);
  if (!mismatches.empty()) {
    return {Verdict::Fail,
            "not where they stood: " + StartMismatchWords(mismatches, now.items, desktop.start.items, desktop.Names())};
  }
  return {Verdict::Ok,
          "every icon (" + std::to_string(now.items.size()) + ") stands where it stood at the start" +
              (desktop.moved ? ", put back through the " + std::string(desktop.folder ? "folder view" : "list view")
                             : ", nothing was moved")};
}

// Runs one check into the report, or says that the user stopped the checks before it. An
// error inside a request ends this check only: the others still run, and the put-back
// after them.
void Step(Report& report, const char* name, Line (*check)(CheckedDesktop&), CheckedDesktop& desktop, bool stopped) {
  if (stopped) {
    report.Add(Verdict::Skip, name, "stopped by the user (Ctrl-C)");
    return;
  }
  try {
    const Line line = check(desktop);
    report.Add(line.verdict, name, line.details);
  } catch (const std::exception& error) {
    report.Add(Verdict::Fail, name, std::string("error: ") + error.what());
  } catch (...) {
    report.Add(Verdict::Fail, name, "error of an unknown kind");
  }
}

}  // namespace

bool RunDesktopChecks(Report& report, const CheckSettings& settings, const CheckServices& services) {
  report.Add(Verdict::Info, "system", SystemReport(services.user));
  CheckedDesktop desktop(settings, services);
  const Line found = DesktopFound(desktop);
  report.Add(found.verdict, "desktop-found", found.details);
  if (desktop.listView == nullptr) {
    for (const char* name : {"folder-view", "same-icons", "same-slot", "list-view-move-lasts", "folder-view-move-lasts",
                             "load-lasts", "put-back"}) {
      report.Add(Verdict::Skip, name, "no desktop");
    }
    return false;
  }
  // Where the program takes the folder view, it serves the checks of its own way and the
  // refresh.
  desktop.ReachFolderView();
  const auto stopped = [&settings] { return settings.stop != nullptr && settings.stop->load(); };
  Step(report, "folder-view", FolderView, desktop, stopped());
  if (!stopped()) {
    desktop.ReadStart();
  }
  Step(report, "same-icons", SameIcons, desktop, stopped());
  Step(report, "same-slot", SameSlot, desktop, stopped());
  Step(report, "list-view-move-lasts", ListViewMoveLasts, desktop, stopped());
  Step(report, "folder-view-move-lasts", FolderViewMoveLasts, desktop, stopped());
  Step(report, "load-lasts", LoadLasts, desktop, stopped());
  // Runs whatever happened before, Ctrl-C included: it is what puts the desktop back.
  Step(report, "put-back", PutBack, desktop, false);
  return true;
}

}  // namespace pelmora::check
