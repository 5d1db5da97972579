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
#include <string_view>
#include <utility>
#include <vector>

#include "check/CommandRunWin32.h"
#include "check/SystemReportWin32.h"
#include "desktop/FolderViewWayWin32.h"
#include "desktop/ListViewRequestsWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/LocatorWin32.h"
#include "desktop/SystemPlatform.h"
#include "desktop/ShellDesktopWin32.h"
#include "platform/Bytes.h"
#include "platform/Utf16Win32.h"
#include "slots/SlotFolder.h"

namespace pelmora::check {

namespace {

// After a refresh the icons are read until two reads this far apart agree, for no longer
// than kSettleLimitMs.
constexpr DWORD kSettleReadGapMs = 200;
constexpr DWORD kSettleLimitMs = 3000;
// Mismatches listed in a line before the rest are only counted.
constexpr std::size_t kListedMismatches = 5;
// The check's three temporary slots (indexes): the list view's save, the folder view's,
// the load's.
constexpr int kListViewSlot = 0;
constexpr int kFolderViewSlot = 1;
constexpr int kLoadSlot = 2;

// What a line says of a shell that let a call wait out its time limit.
const std::string kNoAnswer =
    "the shell did not answer within " + std::to_string(kRequestTimeoutMs / 1000) + " s";

bool Same(IconPoint a, IconPoint b) { return a.x == b.x && a.y == b.y; }

// One item as a way gave it; there is false when the way refused it (the item went away).
struct Item {
  bool there = false;
  IconPoint at;
  std::string bytes;
  std::optional<std::u16string> utf16;
};

// Every item of one read, or how the read ended.
struct Items {
  Reply reply = Reply::Done;
  std::vector<Item> items;
};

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

// Lists the first mismatches and counts the rest.
class Mismatches {
 public:
  void Add(std::string text) {
    if (listed_.size() < kListedMismatches) {
      listed_.push_back(std::move(text));
    }
    ++count_;
  }
  bool Any() const { return count_ > 0; }
  std::string Text() const {
    std::string text = std::to_string(count_) + (count_ == 1 ? " mismatch: " : " mismatches: ");
    for (std::size_t i = 0; i < listed_.size(); ++i) {
      text += (i == 0 ? "" : "; ") + listed_[i];
    }
    if (count_ > listed_.size()) {
      text += "; and " + std::to_string(count_ - listed_.size()) + " more";
    }
    return text;
  }

 private:
  std::vector<std::string> listed_;
  std::size_t count_ = 0;
};

class DesktopChecks {
 public:
  DesktopChecks(Report& report, const CheckSettings& settings, const CheckServices& services)
      : report_(report), settings_(settings), services_(services) {}

  bool Run() {
    report_.Add(Verdict::Info, "system", SystemReport(services_.user));
    if (!DesktopFound()) {
      for (const char* name : {"folder-view", "same-icons", "same-slot", "list-view-move-lasts",
                               "folder-view-move-lasts", "load-lasts", "put-back"}) {
        report_.Add(Verdict::Skip, name, "no desktop");
      }
      return false;
    }
    Step("folder-view", &DesktopChecks::FolderView);
    if (!Stopped()) {
      try {
        start_ = ReadItems(*list_, true);
      } catch (const std::exception&) {
        // The checks that need the icons say that they could not be read.
        start_ = Items{Reply::Unsupported, {}};
      }
      NoteAnswer(start_.reply);
    }
    Step("same-icons", &DesktopChecks::SameIcons);
    Step("same-slot", &DesktopChecks::SameSlot);
    Step("list-view-move-lasts", &DesktopChecks::ListViewMoveLasts);
    Step("folder-view-move-lasts", &DesktopChecks::FolderViewMoveLasts);
    Step("load-lasts", &DesktopChecks::LoadLasts);
    // Runs whatever happened before, Ctrl-C included: it is what puts the desktop back.
    const std::atomic<bool>* stop = std::exchange(settings_.stop, nullptr);
    Step("put-back", &DesktopChecks::PutBack);
    settings_.stop = stop;
    return true;
  }

 private:
  bool Stopped() const { return settings_.stop != nullptr && settings_.stop->load(); }

  void Step(const char* name, void (DesktopChecks::*check)()) {
    if (Stopped()) {
      report_.Add(Verdict::Skip, name, "stopped by the user (Ctrl-C)");
      return;
    }
    // An error inside a request ends this check only: the others still run, and the
    // put-back after them.
    try {
      (this->*check)();
    } catch (const std::exception& error) {
      report_.Add(Verdict::Fail, name, std::string("error: ") + error.what());
    } catch (...) {
      report_.Add(Verdict::Fail, name, "error of an unknown kind");
    }
  }

  // Remembers a shell that stopped answering: nothing more is asked of it but the put-back.
  void NoteAnswer(Reply reply) {
    if (reply == Reply::NoAnswer) {
      silent_ = true;
    }
  }

  bool HasFolderView() const { return folder_ != nullptr; }

  // The way whose moves the desktop keeps: the folder view where there is one.
  DesktopIcons& LastingWay() { return folder_ ? static_cast<DesktopIcons&>(*folder_) : *list_; }

  bool DesktopFound() {
    const LocatedListView found = LocateDesktop();
    platform_ = found.platform;
    listView_ = found.window;
    if (listView_ == nullptr) {
      report_.Add(Verdict::Fail, "desktop-found",
                  KnownPlatform(platform_.PlatformId)
                      ? "no desktop list view under Progman, in a WorkerW or at the top level"
                      : "a platform that the program does not know (" + std::to_string(platform_.PlatformId) + ")");
      return false;
    }
    list_ = ListViewWayTo(listView_, platform_.PlatformId);
    // The windows from the top level down to the list view.
    std::vector<HWND> chain;
    for (HWND window = listView_; window != nullptr && window != ::GetDesktopWindow();
         window = ::GetAncestor(window, GA_PARENT)) {
      chain.insert(chain.begin(), window);
    }
    const std::string holder = chain.size() > 1 ? ClassOf(chain.front()) : "a top-level list view";
    std::string windows;
    for (HWND window : chain) {
      windows += (windows.empty() ? "" : " > ") + ClassOf(window) + " " + HandleText(window);
    }
    const DesktopAnswer<std::int64_t> count = list_->GetIconCount();
    NoteAnswer(count.reply);
    const std::string icons =
        count.reply == Reply::Done ? std::to_string(count.value) + " icons" : "the list view did not tell its count";
    report_.Add(Verdict::Ok, "desktop-found", "in " + holder + ": " + windows + "; " + icons);
    // Where the program takes the folder view, it serves the checks of its own way and
    // the refresh.
    road_ = silent_ ? nullptr : FolderViewWayFor(listView_, platform_);
    if (road_) {
      roadReply_ = road_->Reach();
      NoteAnswer(roadReply_);
      if (roadReply_ == Reply::Done) {
        folder_ = road_.get();
      }
    }
    return true;
  }

  void FolderView() {
    if (silent_) {
      report_.Add(Verdict::Fail, "folder-view", "not tried: the shell did not answer");
      return;
    }
    if (!road_) {
      report_.Add(Verdict::Skip, "folder-view", "before Windows Vista: the program takes the list view");
      return;
    }
    std::string steps;
    for (const RoadStep& step : road_->Road().steps) {
      steps += (steps.empty() ? "" : ", ") + std::string(step.call) + " " + HResultText(step.result);
    }
    HWND viewWindow = ::GetAncestor(listView_, GA_PARENT);
    const HWND reached = road_->Road().viewWindow;
    const std::string holds = reached == nullptr ? "no view window"
                                                 : "view window " + HandleText(reached) + " holds the list view: " +
                                                       (reached == viewWindow ? "yes" : "no");
    if (roadReply_ == Reply::NoAnswer) {
      report_.Add(Verdict::Fail, "folder-view", kNoAnswer + "; " + steps);
    } else if (roadReply_ == Reply::Done) {
      report_.Add(Verdict::Ok, "folder-view", steps + "; " + holds);
    } else {
      // The program then takes the list view, as it does where no folder view is served.
      report_.Add(Verdict::Skip, "folder-view",
                  "no folder view (the program takes the list view): " + (steps.empty() ? "no step" : steps) + "; " +
                      holds);
    }
  }

  void SameIcons() {
    if (!HasFolderView()) {
      report_.Add(Verdict::Skip, "same-icons", "no folder view");
      return;
    }
    if (start_.reply != Reply::Done) {
      report_.Add(Verdict::Fail, "same-icons", "the list view could not be read" + NoAnswerText(start_.reply));
      return;
    }
    const Items folder = ReadItems(*folder_, true);
    NoteAnswer(folder.reply);
    if (folder.reply != Reply::Done) {
      report_.Add(Verdict::Fail, "same-icons", "the folder view could not be read" + NoAnswerText(folder.reply));
      return;
    }
    Mismatches mismatches;
    if (folder.items.size() != start_.items.size()) {
      mismatches.Add("count: list view " + std::to_string(start_.items.size()) + ", folder view " +
                     std::to_string(folder.items.size()));
    }
    for (std::size_t i = 0; i < std::min(folder.items.size(), start_.items.size()); ++i) {
      const Item& listed = start_.items[i];
      const Item& viewed = folder.items[i];
      const std::string item = "#" + std::to_string(i) + " ";
      if (listed.there != viewed.there) {
        mismatches.Add(item + (listed.there ? "gone from the folder view" : "gone from the list view"));
        continue;
      }
      if (!listed.there) {
        continue;
      }
      if (listed.bytes != viewed.bytes) {
        mismatches.Add(item + "8-bit label: LVM_GETITEMA [" + HexBytes(listed.bytes) + "], folder view [" +
                       HexBytes(viewed.bytes) + "]");
      }
      if (listed.utf16 != viewed.utf16) {
        mismatches.Add(item + "UTF-16 name: LVM_GETITEMW [" + HexUnits(listed.utf16.value_or(u"")) +
                       "], folder view [" + HexUnits(viewed.utf16.value_or(u"")) + "]");
      }
      if (!Same(listed.at, viewed.at)) {
        mismatches.Add(item + "\"" + Readable(listed, services_.codePage) + "\" position: list view " + PointText(listed.at) +
                       ", folder view " + PointText(viewed.at));
      }
    }
    if (mismatches.Any()) {
      report_.Add(Verdict::Fail, "same-icons", mismatches.Text());
    } else {
      report_.Add(Verdict::Ok, "same-icons",
                  std::to_string(start_.items.size()) +
                      " icons: 8-bit labels, UTF-16 names and positions the same on both ways, index by index");
    }
  }

  void SameSlot() {
    if (!HasFolderView()) {
      report_.Add(Verdict::Skip, "same-slot", "no folder view");
      return;
    }
    if (silent_) {
      report_.Add(Verdict::Skip, "same-slot", "the shell stopped answering");
      return;
    }
    OneWayDesktop listView(LocateListViewWay);
    OneWayDesktop folderView(LocateFolderViewWay);
    std::vector<std::string> told = RunCommand(Command::Save, listView, services_, settings_.slotFolder, kListViewSlot);
    const std::vector<std::string> toldToo = RunCommand(Command::Save, folderView, services_, settings_.slotFolder, kFolderViewSlot);
    told.insert(told.end(), toldToo.begin(), toldToo.end());
    const std::optional<std::string> first = SlotBytes(services_.files, settings_.slotFolder, kListViewSlot);
    const std::optional<std::string> second = SlotBytes(services_.files, settings_.slotFolder, kFolderViewSlot);
    if (!told.empty() || !first || !second) {
      report_.Add(Verdict::Fail, "same-slot",
                  std::string("a save did not write its slot") + (told.empty() ? "" : ": the program said " + Joined(told)));
      return;
    }
    if (*first == *second) {
      report_.Add(Verdict::Ok, "same-slot",
                  "the list view's and the folder view's saves: " + std::to_string(first->size()) +
                      " bytes each, byte for byte the same");
      return;
    }
    const auto differ = std::mismatch(first->begin(), first->end(), second->begin(), second->end());
    const auto at = static_cast<std::size_t>(differ.first - first->begin());
    report_.Add(Verdict::Fail, "same-slot",
                "the list view's save has " + std::to_string(first->size()) + " bytes, the folder view's " +
                    std::to_string(second->size()) + "; first difference at byte " + std::to_string(at) +
                    ": list view [" + HexBytes(std::string_view(*first).substr(at, 16)) + "], folder view [" +
                    HexBytes(std::string_view(*second).substr(at, 16)) + "]");
  }

  // Why the moving checks cannot run, or empty when they can.
  std::optional<std::string> WhyNotMove() {
    if (settings_.readOnly) {
      return "--read-only: nothing is moved";
    }
    if (silent_) {
      return "the shell stopped answering";
    }
    if (start_.reply != Reply::Done) {
      return "the icons could not be read";
    }
    if (start_.items.empty()) {
      return "the desktop has no icon";
    }
    const DesktopAnswer<bool> arranges = list_->ArrangesAutomatically();
    if (arranges.reply == Reply::Done && arranges.value) {
      return "the desktop arranges its icons automatically";
    }
    if (!Target()) {
      return "no free place on the primary display, one icon spacing away from every icon";
    }
    return std::nullopt;
  }

  // The icon to move and where: the first icon whose name no other icon has (a load puts
  // icons of one name all at the first one's place), and a free place. Chosen once.
  bool Target() {
    if (target_ >= 0) {
      return free_.has_value();
    }
    target_ = 0;
    for (std::size_t i = 0; i < start_.items.size(); ++i) {
      if (start_.items[i].there && !Repeated(i)) {
        target_ = static_cast<int>(i);
        break;
      }
    }
    std::vector<IconPoint> icons;
    for (const Item& item : start_.items) {
      icons.push_back(item.at);
    }
    const ScreenSize screen = services_.user.GetScreenSize();
    // The list view spans every display; its origin is the top left of them all.
    const Area primary{-::GetSystemMetrics(SM_XVIRTUALSCREEN), -::GetSystemMetrics(SM_YVIRTUALSCREEN), screen.width,
                       screen.height};
    free_ = FreePlace(icons, primary, {::GetSystemMetrics(SM_CXICONSPACING), ::GetSystemMetrics(SM_CYICONSPACING)});
    return free_.has_value();
  }

  // Whether an earlier icon has the same name as icon i.
  bool Repeated(std::size_t i) const {
    const Item& item = start_.items[i];
    return std::any_of(start_.items.begin(), start_.items.begin() + static_cast<std::ptrdiff_t>(i),
                       [&item](const Item& earlier) {
                         return earlier.there && earlier.bytes == item.bytes && earlier.utf16 == item.utf16;
                       });
  }

  std::string TargetText() const {
    const Item& item = start_.items[static_cast<std::size_t>(target_)];
    return "icon #" + std::to_string(target_) + " \"" + Readable(item, services_.codePage) + "\"";
  }

  // Where every item stands now, by the list view.
  Items Positions() {
    Items read = ReadItems(*list_, false);
    NoteAnswer(read.reply);
    return read;
  }

  std::optional<IconPoint> TargetNow() {
    const Items now = Positions();
    const auto index = static_cast<std::size_t>(target_);
    if (now.reply != Reply::Done || index >= now.items.size() || !now.items[index].there) {
      return std::nullopt;
    }
    return now.items[index].at;
  }

  // Refreshes the desktop as F5 does, then waits until two reads kSettleReadGapMs apart
  // agree, for no longer than kSettleLimitMs. Empty with why when it could not refresh.
  std::optional<std::string> RefreshAndSettle() {
    if (folder_ == nullptr) {
      return std::string("no folder view to refresh the desktop with");
    }
    const Reply refreshed = folder_->Refresh();
    NoteAnswer(refreshed);
    if (refreshed != Reply::Done) {
      return "the refresh failed" + NoAnswerText(refreshed);
    }
    Items before = Positions();
    const DWORD start = ::GetTickCount();
    while (before.reply == Reply::Done) {
      ::Sleep(kSettleReadGapMs);
      Items after = Positions();
      if (after.reply != Reply::Done) {
        return "the icons could not be read after the refresh" + NoAnswerText(after.reply);
      }
      if (SamePositions(before, after)) {
        return std::nullopt;
      }
      // Unsigned arithmetic: right across the tick count's wrap.
      if (::GetTickCount() - start >= kSettleLimitMs) {
        return "the icons were still moving " + std::to_string(kSettleLimitMs / 1000) + " s after the refresh";
      }
      before = std::move(after);
    }
    return "the icons could not be read after the refresh" + NoAnswerText(before.reply);
  }

  static bool SamePositions(const Items& a, const Items& b) {
    return std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(),
                      [](const Item& x, const Item& y) { return x.there == y.there && Same(x.at, y.at); });
  }

  static std::string NoAnswerText(Reply reply) {
    return reply == Reply::NoAnswer ? ": " + kNoAnswer : "";
  }

  // Moves the target to the free place through way; the place it then stands at, or
  // empty with why.
  std::optional<IconPoint> MoveTarget(DesktopIcons& way, std::string& why) {
    moved_ = true;
    const IconMove move{target_, free_->x, free_->y};
    const Reply reply = way.MoveIcons(std::span<const IconMove>(&move, 1));
    NoteAnswer(reply);
    if (reply != Reply::Done) {
      why = "the move was not carried out" + NoAnswerText(reply);
      return std::nullopt;
    }
    const std::optional<IconPoint> now = TargetNow();
    if (!now) {
      why = "the icon could not be read after the move";
    } else if (Same(*now, StartOf(target_))) {
      why = "the icon did not leave " + PointText(*now);
      return std::nullopt;
    }
    return now;
  }

  IconPoint StartOf(int index) const { return start_.items[static_cast<std::size_t>(index)].at; }

  void ListViewMoveLasts() {
    if (const std::optional<std::string> why = WhyNotMove()) {
      report_.Add(Verdict::Skip, "list-view-move-lasts", *why);
      return;
    }
    std::string why;
    const std::optional<IconPoint> moved = MoveTarget(*list_, why);
    if (!moved) {
      report_.Add(Verdict::Info, "list-view-move-lasts", "not known: " + TargetText() + ": " + why);
      return;
    }
    const std::string done =
        TargetText() + " moved by LVM_SETITEMPOSITION from " + PointText(StartOf(target_)) + " to " + PointText(*moved);
    if (const std::optional<std::string> notRefreshed = RefreshAndSettle()) {
      report_.Add(Verdict::Info, "list-view-move-lasts", "not known: " + done + "; " + *notRefreshed);
      return;
    }
    const std::optional<IconPoint> after = TargetNow();
    if (!after) {
      report_.Add(Verdict::Info, "list-view-move-lasts", "not known: " + done + "; then it could not be read");
      return;
    }
    report_.Add(Verdict::Info, "list-view-move-lasts",
                std::string(Same(*after, *moved) ? "yes" : "no") + ": " + done + "; after the refresh at " +
                    PointText(*after));
  }

  // Whether a moving check can begin: the desktop allows moves, and every icon that an
  // earlier check moved stands where it stood again. Otherwise says why in the check's line.
  bool ReadyToMove(const char* name, const char* next) {
    if (const std::optional<std::string> why = WhyNotMove()) {
      report_.Add(Verdict::Skip, name, *why);
      return false;
    }
    if (!PutMovedBack()) {
      report_.Add(Verdict::Fail, name,
                  "the icons could not be put back before " + std::string(next) +
                      NoAnswerText(silent_ ? Reply::NoAnswer : Reply::Done));
      return false;
    }
    return true;
  }

  void FolderViewMoveLasts() {
    if (!HasFolderView()) {
      report_.Add(Verdict::Skip, "folder-view-move-lasts", "no folder view");
      return;
    }
    // The list view's move may have lasted: the icon starts from its place again.
    if (!ReadyToMove("folder-view-move-lasts", "the move")) {
      return;
    }
    std::string why;
    const std::optional<IconPoint> moved = MoveTarget(*folder_, why);
    if (!moved) {
      report_.Add(Verdict::Fail, "folder-view-move-lasts", TargetText() + ": " + why);
      return;
    }
    const std::string done = TargetText() + " moved by SelectAndPositionItems from " + PointText(StartOf(target_)) +
                             " to " + PointText(*moved);
    if (const std::optional<std::string> notRefreshed = RefreshAndSettle()) {
      report_.Add(Verdict::Fail, "folder-view-move-lasts", done + "; " + *notRefreshed);
      return;
    }
    const std::optional<IconPoint> after = TargetNow();
    if (after && Same(*after, *moved)) {
      report_.Add(Verdict::Ok, "folder-view-move-lasts", done + "; after the refresh still there");
    } else {
      report_.Add(Verdict::Fail, "folder-view-move-lasts",
                  done + "; after the refresh " + (after ? "at " + PointText(*after) : std::string("not readable")));
    }
  }

  void LoadLasts() {
    if (!ReadyToMove("load-lasts", "the save")) {
      return;
    }
    ShellDesktop desktop;
    if (const std::vector<std::string> told = RunCommand(Command::Save, desktop, services_, settings_.slotFolder, kLoadSlot);
        !told.empty()) {
      report_.Add(Verdict::Fail, "load-lasts", "the save said " + Joined(told));
      return;
    }
    const Items saved = Positions();
    if (saved.reply != Reply::Done) {
      report_.Add(Verdict::Fail, "load-lasts", "the icons could not be read after the save" + NoAnswerText(saved.reply));
      return;
    }
    std::string why;
    const std::optional<IconPoint> moved = MoveTarget(LastingWay(), why);
    if (!moved) {
      report_.Add(Verdict::Fail, "load-lasts", TargetText() + ": " + why);
      return;
    }
    if (const std::vector<std::string> told = RunCommand(Command::Load, desktop, services_, settings_.slotFolder, kLoadSlot);
        !told.empty()) {
      report_.Add(Verdict::Fail, "load-lasts", "the load said " + Joined(told));
      return;
    }
    const std::optional<std::string> notRefreshed = RefreshAndSettle();
    if (silent_) {
      report_.Add(Verdict::Fail, "load-lasts", "the shell stopped answering after the load");
      return;
    }
    const std::string done = "saved into a temporary slot, " + TargetText() + " moved to " + PointText(*moved) +
                             ", loaded, " + (notRefreshed ? "not refreshed (" + *notRefreshed + ")" : "refreshed");
    const Items now = Positions();
    if (now.reply != Reply::Done) {
      report_.Add(Verdict::Fail, "load-lasts", done + "; then the icons could not be read" + NoAnswerText(now.reply));
      return;
    }
    Mismatches mismatches;
    std::size_t repeated = 0;
    for (std::size_t i = 0; i < std::min(now.items.size(), saved.items.size()); ++i) {
      if (i < start_.items.size() && Repeated(i)) {
        // A load puts icons of one name at the first one's place.
        ++repeated;
        continue;
      }
      if (now.items[i].there && saved.items[i].there && !Same(now.items[i].at, saved.items[i].at)) {
        mismatches.Add("#" + std::to_string(i) + " at " + PointText(now.items[i].at) + ", saved at " +
                       PointText(saved.items[i].at));
      }
    }
    if (mismatches.Any()) {
      report_.Add(Verdict::Fail, "load-lasts", done + "; " + mismatches.Text());
      return;
    }
    report_.Add(Verdict::Ok, "load-lasts",
                done + ": it stands at its saved place " + PointText(saved.items[static_cast<std::size_t>(target_)].at) +
                    " and every other icon where it stood" +
                    (repeated > 0 ? " (" + std::to_string(repeated) + " icons that repeat a name not compared)" : ""));
  }

  // Moves every icon that stands elsewhere than at the start back through the way that
  // lasts, and refreshes. False when the icons could not be read or moved.
  bool PutMovedBack() {
    if (!moved_) {
      return true;
    }
    const Items now = Positions();
    if (now.reply != Reply::Done) {
      return false;
    }
    std::vector<IconMove> moves;
    for (std::size_t i = 0; i < std::min(now.items.size(), start_.items.size()); ++i) {
      if (now.items[i].there && start_.items[i].there && !Same(now.items[i].at, start_.items[i].at)) {
        moves.push_back({static_cast<int>(i), start_.items[i].at.x, start_.items[i].at.y});
      }
    }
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

  void PutBack() {
    if (start_.reply != Reply::Done) {
      report_.Add(moved_ ? Verdict::Fail : Verdict::Skip, "put-back",
                  "the icons could not be read at the start" + NoAnswerText(start_.reply));
      return;
    }
    const bool putBack = PutMovedBack();
    const Items now = putBack ? Positions() : Items{Reply::NoAnswer, {}};
    if (now.reply != Reply::Done) {
      std::string what = "could not put back";
      if (moved_ && target_ >= 0) {
        what += " " + TargetText() + ": it stood at " + PointText(StartOf(target_)) + " and was moved to " +
                (free_ ? PointText(*free_) : std::string("another place"));
      }
      report_.Add(Verdict::Fail, "put-back",
                  what + (silent_ ? "; " + kNoAnswer : std::string("; the icons could not be read or moved")));
      return;
    }
    Mismatches mismatches;
    if (now.items.size() != start_.items.size()) {
      mismatches.Add("count: " + std::to_string(start_.items.size()) + " at the start, " +
                     std::to_string(now.items.size()) + " now");
    }
    for (std::size_t i = 0; i < std::min(now.items.size(), start_.items.size()); ++i) {
      if (now.items[i].there != start_.items[i].there ||
          (now.items[i].there && !Same(now.items[i].at, start_.items[i].at))) {
        mismatches.Add("#" + std::to_string(i) + " \"" + Readable(start_.items[i], services_.codePage) + "\" at " +
                       PointText(now.items[i].at) + ", stood at " + PointText(start_.items[i].at));
      }
    }
    if (mismatches.Any()) {
      report_.Add(Verdict::Fail, "put-back", "not where they stood: " + mismatches.Text());
    } else {
      report_.Add(Verdict::Ok, "put-back",
                  "every icon (" + std::to_string(now.items.size()) + ") stands where it stood at the start" +
                      (moved_ ? ", put back through the " + std::string(folder_ ? "folder view" : "list view")
                              : ", nothing was moved"));
    }
  }

  Report& report_;
  CheckSettings settings_;
  const CheckServices& services_;
  HWND listView_ = nullptr;
  std::unique_ptr<ListViewWay> list_;
  // What the platform query reported when the desktop was found.
  SystemPlatform platform_;
  // The road to the folder view as it went (none before Windows Vista), and folder_ once
  // it led to the desktop's view: the checks of that way and the refresh take it.
  std::unique_ptr<FolderViewWay> road_;
  Reply roadReply_ = Reply::Unsupported;
  FolderViewWay* folder_ = nullptr;
  // Every icon as the list view gave it at the start: where each one goes back to.
  Items start_{Reply::Unsupported, {}};
  int target_ = -1;
  std::optional<IconPoint> free_;
  // Whether a move was sent (also one that was not answered: it may still be carried out).
  bool moved_ = false;
  // Whether the shell stopped answering.
  bool silent_ = false;
};

}  // namespace

bool RunDesktopChecks(Report& report, const CheckSettings& settings, const CheckServices& services) {
  DesktopChecks checks(report, settings, services);
  return checks.Run();
}

}  // namespace pelmora::check
