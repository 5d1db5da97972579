// The shipped program's save and load as a user meets them: the users' zip's pelmora.exe,
// unpacked into a folder whose name holds a space and letters outside ASCII, driven
// through its window from this process (a row chosen with the keyboard, "セーブ" and
// "ロード" clicked), while the desktop holds items whose names the system code page
// cannot all spell and two items that show the same label. Where the items stand is read
// with this test's own folder-view reads (support/DesktopFolderView.h), never with the
// program's code: the slot must hold every item of the desktop, its label in the system
// code page and in UTF-16 and its place; after the test's items were moved elsewhere as a
// drag moves them, the load and a refresh of the desktop (F5) must put every item back
// at its own saved place, the two of one label included.
//
// Where it runs:
// - On Windows, on the desktop that Explorer serves, and only where the environment
//   variable PELMORA_THROWAWAY_DESKTOP=1 says that the desktop is a throw-away one, as on
//   the workflow's runners: the items are made in the user's desktop folder, the desktop's
//   icons are moved, and a desktop that arranges its icons by itself has that turned off
//   for the run and back on afterwards. Without the switch it skips and says why.
// - Under Wine, against the stand-in desktop, whose icons stand for the items of the
//   desktop folder: once as it starts, and once arranging its icons by itself.
// Whatever happens, the test's items and its slot file are removed at the end.
//
//   user_save_load_test FOLDER    (the unpacked zip's folder, a Unix or a Windows path)

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <wrl/client.h>

#include "e2e/EndToEnd.h"
#include "package/UnpackedFolder.h"
#include "platform/ComWin32.h"
#include "platform/FilePathWin32.h"
#include "platform/Utf16Win32.h"
#include "support/DesktopArrangement.h"
#include "support/DesktopFolderView.h"
#include "support/RemoteWindow.h"
#include "support/StandsAt.h"

namespace e2e {
namespace {

using Microsoft::WRL::ComPtr;
using test_support::ArrangementOffForTheRun;
using test_support::DesktopFolderView;
using test_support::FindShownItem;
using test_support::HresultText;
using test_support::ShownItem;
using test_support::StandsAt;
using test_support::ToUtf8;
using test_support::ToWide;

// The folder the zip was unpacked into, from the command line.
std::wstring unpackedFolder;

// The slot saved into and loaded from, chosen with the keyboard as a user may.
constexpr int kSlot = 12;
// How long the desktop may take to show what changed on it.
constexpr DWORD kShowTimeoutMs = 30000;
constexpr DWORD kSettleTimeoutMs = 10000;
// A slot keeps a label's first 220 bytes in the system code page, the bytes that cross
// back from the shell's process, and its first 259 UTF-16 code units.
constexpr std::size_t kSlotLabelBytes = 220;
constexpr std::size_t kSlotUtf16Units = 259;

enum class ItemKind { kText, kShortcut, kInternetShortcut };

struct TestItem {
  // UTF-8: the file's name without its extension, which is the label the desktop shows
  // where extensions are hidden, and the stand-in's label for it.
  const char* stem;
  const wchar_t* extension;
  ItemKind kind;
};

// Japanese, accented Latin letters, an emoji with Japanese after it: what code pages 1252
// and 932 each cannot spell. Then two items of one label: a shortcut and an Internet
// shortcut of one name, whose extensions the desktop never shows (their types say
// NeverShowExt), whatever the setting for known extensions is, and which need no rights
// beyond the user's own desktop folder.
const TestItem kItems[] = {
    {"\u30da\u30eb\u30e2\u30e9 \u4fdd\u5b58\u30c6\u30b9\u30c8", L".txt", ItemKind::kText},  // ペルモラ 保存テスト
    {"Cr\u00e8me br\u00fbl\u00e9e \u00e0 la carte", L".txt", ItemKind::kText},  // Crème brûlée à la carte
    {"\U0001F363 \u5bff\u53f8\u306e\u4e88\u7d04", L".txt", ItemKind::kText},    // 🍣 寿司の予約
    {"\u540c\u3058\u540d\u524d\u306e\u30a2\u30a4\u30b3\u30f3", L".lnk", ItemKind::kShortcut},  // 同じ名前のアイコン
    {"\u540c\u3058\u540d\u524d\u306e\u30a2\u30a4\u30b3\u30f3", L".url",
     ItemKind::kInternetShortcut},  // 同じ名前のアイコン
};

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string PlaceText(POINT place) { return std::to_string(place.x) + ", " + std::to_string(place.y); }

// Why the test may not run here, or nothing where it may.
std::optional<std::string> WhyNotHere() {
  if (test_support::UnderWine()) return std::nullopt;
  const char* flag = std::getenv("PELMORA_THROWAWAY_DESKTOP");
  if (flag != nullptr && std::string(flag) == "1") return std::nullopt;
  return "this test moves the icons of the desktop that Explorer serves and makes items in the user's desktop "
         "folder, so it runs only on a throw-away desktop, which the environment variable "
         "PELMORA_THROWAWAY_DESKTOP=1 names (the workflow sets it on its runners); it is not set here";
}

// The desktop the test runs on and the items it made there.
class TestDesktop {
 public:
  virtual ~TestDesktop() = default;
  // One line for the output: which desktop, and where the items are.
  virtual std::string Description() const = 0;
  // Whether an item that the desktop shows is one of the test's own.
  virtual bool IsOwn(const ShownItem& item) const = 0;
};

// Files in Explorer's desktop folder, removed (and the shell told so) when the owner goes,
// also after a failure midway through making them.
class DesktopFiles {
 public:
  DesktopFiles() = default;
  ~DesktopFiles() {
    for (const std::wstring& path : paths_) {
      if (DeleteFileW(path.c_str()) != FALSE) {
        SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, path.c_str(), nullptr);
      }
    }
  }
  DesktopFiles(const DesktopFiles&) = delete;
  DesktopFiles& operator=(const DesktopFiles&) = delete;

  // Takes a path over before its file is made, so that a half-made file goes too.
  const std::wstring& Add(std::wstring path) { return paths_.emplace_back(std::move(path)); }
  const std::vector<std::wstring>& Paths() const { return paths_; }

 private:
  std::vector<std::wstring> paths_;
};

void Check(HRESULT result, const std::string& what) {
  if (FAILED(result)) throw std::runtime_error(what + " failed: HRESULT " + HresultText(result));
}

// Explorer's desktop: the items are made in the user's desktop folder.
class ExplorerDesktop final : public TestDesktop {
 public:
  ExplorerDesktop() {
    PWSTR path = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path);
    const pelmora::UniqueCoTaskMem<wchar_t> owned(path);
    Check(found, "SHGetKnownFolderPath(FOLDERID_Desktop)");
    folder_ = path;
    for (const TestItem& item : kItems) {
      const std::wstring& file = files_.Add(folder_ + L"\\" + ToWide(item.stem) + item.extension);
      Make(item.kind, file);
      // The shell learns of a new file by its own watch too; told at once, it shows it sooner.
      SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, file.c_str(), nullptr);
    }
  }

  std::string Description() const override {
    return "the desktop that Explorer serves (PELMORA_THROWAWAY_DESKTOP=1: a throw-away one); the test's items are "
           "files in " +
           ToUtf8(folder_);
  }

  bool IsOwn(const ShownItem& item) const override {
    return std::any_of(files_.Paths().begin(), files_.Paths().end(), [&item](const std::wstring& path) {
      return CompareStringOrdinal(item.parsingName.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL;
    });
  }

 private:
  static void Make(ItemKind kind, const std::wstring& file) {
    switch (kind) {
      case ItemKind::kText: test_support::WriteFileBytes(file, "Pelmora: save and load through the window\r\n"); return;
      case ItemKind::kInternetShortcut:
        test_support::WriteFileBytes(file, "[InternetShortcut]\r\nURL=about:blank\r\n");
        return;
      case ItemKind::kShortcut: {
        // A shortcut to the unpacked program, as a user makes one.
        ComPtr<IShellLinkW> link;
        Check(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)),
              "CoCreateInstance(CLSID_ShellLink)");
        Check(link->SetPath((unpackedFolder + L"\\pelmora.exe").c_str()), "IShellLinkW::SetPath");
        ComPtr<IPersistFile> persist;
        Check(link.As(&persist), "IPersistFile");
        Check(persist->Save(file.c_str(), TRUE), "IPersistFile::Save(" + ToUtf8(file) + ")");
        return;
      }
    }
  }

  std::wstring folder_;
  DesktopFiles files_;
};

// The stand-in desktop under Wine: its icons stand for the test's items, beside an icon
// that the test did not make, as Explorer's desktop holds its own.
class StandInTestDesktop final : public TestDesktop {
 public:
  explicit StandInTestDesktop(bool arrangesItself) : arranging_(arrangesItself), desktop_(Options(arrangesItself)) {}

  std::string Description() const override {
    return std::string("the stand-in desktop") + (arranging_ ? ", arranging its icons by itself" : "") +
           "; its icons stand for the test's items";
  }

  bool IsOwn(const ShownItem& item) const override {
    const std::string label = ToUtf8(item.name);
    return std::any_of(std::begin(kItems), std::end(kItems),
                       [&label](const TestItem& own) { return label == own.stem; });
  }

 private:
  static StandInOptions Options(bool arrangesItself) {
    std::vector<DesktopIcon> icons = {{20, 20, "\u3054\u307f\u7bb1"}};  // ごみ箱
    std::int32_t y = 110;
    for (const TestItem& item : kItems) {
      icons.push_back({20, y, item.stem});
      y += 90;
    }
    StandInOptions options = StandInOptions::Icons(icons);
    if (arrangesItself) options.WithAutoArrange();
    return options;
  }

  bool arranging_;
  StandInDesktop desktop_;
};

bool SameRead(const std::vector<ShownItem>& a, const std::vector<ShownItem>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ShownItem& x, const ShownItem& y) {
    return x.parsingName == y.parsingName && x.name == y.name && x.position.x == y.position.x &&
           x.position.y == y.position.y;
  });
}

// Reads the desktop until it holds what ready() asks for and two reads a little apart
// agree, so that the shell has finished laying out what changed; throws when that does
// not come within timeoutMs.
template <typename Ready>
std::vector<ShownItem> ReadSettled(const DesktopFolderView& view, Ready ready, DWORD timeoutMs, const char* what) {
  std::vector<ShownItem> last;
  std::string failure = "nothing read";
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    try {
      std::vector<ShownItem> read = test_support::ReadShownItems(view);
      const bool settled = ready(read) && SameRead(read, last);
      last = std::move(read);
      if (settled) return last;
      failure = ready(last) ? "the places still changed" : "not yet there";
    } catch (const std::runtime_error& error) {
      // The view's items change under a read while the shell refreshes.
      failure = error.what();
      last.clear();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  } while (std::chrono::steady_clock::now() < end);
  throw std::runtime_error(std::string(what) + ": not settled within " + std::to_string(timeoutMs / 1000) + " s (" +
                           failure + ")");
}

// Whether a read holds the item of every parsing name of another read.
bool HoldsEveryItemOf(const std::vector<ShownItem>& read, const std::vector<ShownItem>& earlier) {
  return std::all_of(earlier.begin(), earlier.end(),
                     [&read](const ShownItem& item) { return FindShownItem(read, item.parsingName) != nullptr; });
}

// The label that the list view's 8-bit answer gives for a name: the name in the system
// code page as the system converts it by default (letters it lacks become their nearest
// look-alike or "?"), as far as a slot keeps it.
std::string LabelInSystemCodePage(const std::wstring& name) {
  return pelmora::CodePageFromWide(name, CP_ACP).substr(0, kSlotLabelBytes);
}

std::u16string LabelInUtf16(const std::wstring& name) {
  std::u16string label(name.begin(),
                       name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), kSlotUtf16Units)));
  // A high surrogate at the cut has lost its other half.
  if (label.size() == kSlotUtf16Units && IS_HIGH_SURROGATE(label.back())) label.pop_back();
  return label;
}

// Whether the 8-bit label reads back as another name than the item's.
bool LostCharacters(const std::wstring& name) {
  return pelmora::WideFromCodePage(LabelInSystemCodePage(name), CP_ACP).value_or(std::wstring()) != name;
}

// The slot file a save of this read must write, and the byte where each entry begins.
struct ExpectedSlot {
  std::string bytes;
  std::vector<std::size_t> entryStarts;
  bool utf16Labels = false;
};

ExpectedSlot ExpectedSlotOf(const std::vector<ShownItem>& read) {
  SlotBytes slot(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), static_cast<std::uint16_t>(read.size()));
  ExpectedSlot expected;
  std::vector<std::u16string> labels;
  for (const ShownItem& item : read) {
    expected.entryStarts.push_back(slot.Bytes().size());
    slot.Entry(LabelInSystemCodePage(item.name), item.position.x, item.position.y);
    labels.push_back(LabelInUtf16(item.name));
    expected.utf16Labels = expected.utf16Labels || LostCharacters(item.name);
  }
  expected.entryStarts.push_back(slot.Bytes().size());
  if (expected.utf16Labels) slot.Utf16Labels(labels);
  expected.bytes = slot.Bytes();
  return expected;
}

// A part of the bytes; empty where it begins past their end.
std::string Part(const std::string& bytes, std::size_t from, std::size_t length = std::string::npos) {
  return from < bytes.size() ? bytes.substr(from, length) : std::string();
}

std::string Hex(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (const char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(byte));
    text += digits;
  }
  return text;
}

// For EXPECT_TRUE: whether the slot file is the one expected; where not, which entry (or
// the header, or the UTF-16 labels) differs first, with both sides' bytes.
testing::AssertionResult SlotHolds(const std::string& actual, const ExpectedSlot& expected,
                                   const std::vector<ShownItem>& read) {
  if (actual == expected.bytes) return testing::AssertionSuccess();
  std::size_t first = 0;
  while (first < actual.size() && first < expected.bytes.size() && actual[first] == expected.bytes[first]) ++first;
  auto failure = testing::AssertionFailure();
  failure << "the slot file (" << actual.size() << " bytes) differs from the desktop's items as read ("
          << expected.bytes.size() << " bytes) from byte " << first << ": ";
  const auto& starts = expected.entryStarts;
  if (first < starts.front()) {
    return failure << "in the header: " << Hex(Part(actual, 0, starts.front())) << "instead of "
                   << Hex(Part(expected.bytes, 0, starts.front()));
  }
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    if (first < starts[i + 1]) {
      const std::size_t length = starts[i + 1] - starts[i];
      return failure << "entry " << i << " (" << ToUtf8(read[i].name) << " at " << PlaceText(read[i].position)
                     << "): " << Hex(Part(actual, starts[i], length)) << "instead of "
                     << Hex(Part(expected.bytes, starts[i], length));
    }
  }
  return failure << "after the entries" << (expected.utf16Labels ? ", in the UTF-16 labels: " : ": ")
                 << Hex(Part(actual, starts.back())) << "instead of " << Hex(Part(expected.bytes, starts.back()));
}

// Places on the primary display's work area, on the grid of the icon spacing, at least one
// spacing away from every item and from each other, from the lower right corner on (where
// a desktop fills last): as many as wanted, or fewer where there is no more room.
std::vector<POINT> FreePlaces(const std::vector<ShownItem>& read, SIZE spacing, std::size_t wanted) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  std::vector<POINT> taken;
  for (const ShownItem& item : read) taken.push_back(item.position);
  std::vector<POINT> places;
  for (LONG x = work.right - 2 * spacing.cx; x >= work.left && places.size() < wanted; x -= spacing.cx) {
    for (LONG y = work.bottom - 2 * spacing.cy; y >= work.top && places.size() < wanted; y -= spacing.cy) {
      const bool free = std::all_of(taken.begin(), taken.end(), [&](POINT other) {
        return std::abs(other.x - x) >= spacing.cx || std::abs(other.y - y) >= spacing.cy;
      });
      if (free) {
        places.push_back({x, y});
        taken.push_back({x, y});
      }
    }
  }
  return places;
}

// The spacing of the desktop's icons: the view's own, or the system's.
SIZE IconSpacing(const DesktopFolderView& view) {
  POINT spacing{};
  if (SUCCEEDED(view.folderView->GetSpacing(&spacing)) && spacing.x > 0 && spacing.y > 0) {
    return {spacing.x, spacing.y};
  }
  return {GetSystemMetrics(SM_CXICONSPACING), GetSystemMetrics(SM_CYICONSPACING)};
}

// The listing's date of a file: its time of last writing in local time, at two seconds.
std::wstring ListedTimeOf(const std::wstring& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FILETIME local{};
  SYSTEMTIME time{};
  if (!GetFileAttributesExW(pelmora::FileSystemPath(file).c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time)) {
    return L"(no time of writing)";
  }
  wchar_t text[64];
  std::swprintf(text, std::size(text), L"%d/%02d/%02d  %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                time.wMinute, time.wSecond & ~1);
  return text;
}

// The listing's screen size of a slot: the width and the height at bytes 14 to 21.
std::wstring ListedSizeOf(const std::string& slot) {
  if (slot.size() < 22) return L"(a slot file too short)";
  const auto at = [&slot](std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(slot[offset + i])} << 8 * i;
    return static_cast<std::int32_t>(value);
  };
  wchar_t text[64];
  std::swprintf(text, std::size(text), L"%4d\u00d7%4d", static_cast<int>(at(14)), static_cast<int>(at(18)));
  return text;
}

void ExpectNoMessage(const std::vector<ShownMessage>& shown, const char* command) {
  for (const ShownMessage& message : shown) {
    ADD_FAILURE() << command << " showed a message box: " << ToUtf8(message.caption) << ": " << ToUtf8(message.text);
  }
}

// Removes the test's slot file when the object goes, and the Data folder when the test
// made it.
class SlotFileOfTheRun {
 public:
  SlotFileOfTheRun(std::wstring dataFolder, std::wstring file)
      : dataFolder_(std::move(dataFolder)),
        file_(std::move(file)),
        folderWasThere_(test_support::FileExists(dataFolder_)) {
    // A file left by an earlier run that was killed would show as the slot in use.
    DeleteFileW(pelmora::FileSystemPath(file_).c_str());
  }
  ~SlotFileOfTheRun() {
    DeleteFileW(pelmora::FileSystemPath(file_).c_str());
    if (!folderWasThere_) RemoveDirectoryW(pelmora::FileSystemPath(dataFolder_).c_str());
  }
  SlotFileOfTheRun(const SlotFileOfTheRun&) = delete;
  SlotFileOfTheRun& operator=(const SlotFileOfTheRun&) = delete;

 private:
  std::wstring dataFolder_;
  std::wstring file_;
  bool folderWasThere_;
};

// The whole run on one desktop; the desktop's items are in place.
void SaveAndLoadThroughTheWindow(const TestDesktop& desktop) {
  Say("desktop: " + desktop.Description());
  const DesktopFolderView view = test_support::ReachDesktopFolderViewWithin(kShowTimeoutMs);
  const ArrangementOffForTheRun arrangement(view);

  const auto ownCount = [&desktop](const std::vector<ShownItem>& read) {
    return static_cast<std::size_t>(
        std::count_if(read.begin(), read.end(), [&desktop](const ShownItem& item) { return desktop.IsOwn(item); }));
  };
  const std::vector<ShownItem> saved = ReadSettled(
      view, [&](const std::vector<ShownItem>& read) { return ownCount(read) == std::size(kItems); }, kShowTimeoutMs,
      "the desktop showing the test's items");
  Say("the desktop shows " + std::to_string(saved.size()) + " items, " + std::to_string(std::size(kItems)) +
      " of them the test's:");
  std::vector<const ShownItem*> own;
  for (const ShownItem& item : saved) {
    Say("  " + std::string(desktop.IsOwn(item) ? "test's " : "desktop's ") + ToUtf8(item.name) + " at " +
        PlaceText(item.position) + " (" + ToUtf8(item.parsingName) + ")");
    if (desktop.IsOwn(item)) own.push_back(&item);
  }
  // The two items of one label: the desktop must show them so, each at a place of its own.
  const auto sharesLabel = [&saved](const ShownItem& item) {
    return std::count_if(saved.begin(), saved.end(),
                         [&item](const ShownItem& other) { return other.name == item.name; }) > 1;
  };
  const auto pairLabel = ToWide(kItems[std::size(kItems) - 1].stem);
  std::vector<const ShownItem*> pair;
  std::copy_if(own.begin(), own.end(), std::back_inserter(pair),
               [&](const ShownItem* item) { return item->name.starts_with(pairLabel); });
  ASSERT_EQ(pair.size(), 2u) << "the shortcut and the Internet shortcut of one name";
  ASSERT_EQ(pair[0]->name, pair[1]->name) << "the desktop shows the two items of one name with other labels";
  ASSERT_NE(pair[0]->parsingName, pair[1]->parsingName);
  ASSERT_FALSE(StandsAt(pair[0]->position, pair[1]->position.x, pair[1]->position.y))
      << "the two items of one label stand at one place";

  const std::wstring executable = unpackedFolder + L"\\pelmora.exe";
  const test_support::TemporaryFolder elsewhere;
  PelmoraProcess pelmora(PelmoraProcess::InPlace{executable, elsewhere.Path()});
  const SlotFileOfTheRun slotOfTheRun(pelmora.DataFolder(), pelmora.SlotFile(kSlot));
  pelmora.SelectRowByKeyboard(kSlot);
  ASSERT_EQ(pelmora.SelectedRow(), kSlot);
  EXPECT_EQ(pelmora.CellText(1, kSlot), kNone) << "slot " << kSlot << " is empty before the save";

  // The save.
  ExpectNoMessage(pelmora.Press(pelmora.SaveButton()), "the save");
  ASSERT_TRUE(test_support::FileExists(pelmora.SlotFile(kSlot))) << "the save wrote no slot file";
  const std::string slotBytes = ReadFileBytes(pelmora.SlotFile(kSlot));
  EXPECT_EQ(pelmora.CellText(1, kSlot), ListedTimeOf(pelmora.SlotFile(kSlot)))
      << "the listing shows the slot file's time of writing";
  EXPECT_EQ(pelmora.CellText(2, kSlot), ListedSizeOf(slotBytes)) << "the listing shows the saved screen size";
  const std::vector<ShownItem> afterSave = test_support::ReadShownItems(view);
  ASSERT_TRUE(SameRead(afterSave, saved)) << "the desktop changed by itself while the program saved";
  const ExpectedSlot expected = ExpectedSlotOf(saved);
  EXPECT_TRUE(SlotHolds(slotBytes, expected, saved));
  Say("saved into slot " + std::to_string(kSlot) + ": " + std::to_string(saved.size()) + " entries, " +
      (expected.utf16Labels ? "with" : "without") + " the labels in UTF-16, as read from the desktop");

  // The test's items moved elsewhere as a drag moves them, and kept there by the desktop.
  const std::vector<POINT> places = FreePlaces(saved, IconSpacing(view), own.size());
  ASSERT_EQ(places.size(), own.size()) << "the display has no room to move the test's items to";
  std::vector<PCUITEMID_CHILD> ids;
  for (const ShownItem* item : own) ids.push_back(item->id.get());
  std::vector<POINT> targets = places;
  ASSERT_HRESULT_SUCCEEDED(view.folderView->SelectAndPositionItems(static_cast<UINT>(ids.size()), ids.data(),
                                                                   targets.data(), SVSI_POSITIONITEM));
  ASSERT_HRESULT_SUCCEEDED(view.view->Refresh());
  const auto holdsAll = [&saved](const std::vector<ShownItem>& read) { return HoldsEveryItemOf(read, saved); };
  const std::vector<ShownItem> moved = ReadSettled(view, holdsAll, kSettleTimeoutMs, "the desktop after the moves");
  for (const ShownItem* item : own) {
    const ShownItem* now = FindShownItem(moved, item->parsingName);
    ASSERT_NE(now, nullptr);
    ASSERT_FALSE(StandsAt(now->position, item->position.x, item->position.y))
        << ToUtf8(item->name) << ": the move did not last past a refresh, so the load could prove nothing";
    Say("  moved " + ToUtf8(item->name) + " to " + PlaceText(now->position));
  }

  // The load, and a refresh of the desktop as F5 makes it.
  ExpectNoMessage(pelmora.Press(pelmora.LoadButton()), "the load");
  ASSERT_HRESULT_SUCCEEDED(view.view->Refresh());
  const std::vector<ShownItem> loaded = ReadSettled(view, holdsAll, kSettleTimeoutMs, "the desktop after the load");
  EXPECT_EQ(loaded.size(), saved.size()) << "the desktop holds as many items as at the save";
  for (const ShownItem& item : saved) {
    const ShownItem* now = FindShownItem(loaded, item.parsingName);
    ASSERT_NE(now, nullptr) << ToUtf8(item.parsingName) << " is gone";
    EXPECT_TRUE(StandsAt(now->position, item.position.x, item.position.y))
        << ToUtf8(item.name) << (desktop.IsOwn(item) ? " (the test's, moved before the load)" : " (the desktop's)")
        << (sharesLabel(item) ? ", one of two items of that label, each with its own saved place" : "")
        << ", after the load and a refresh";
  }
  Say("loaded from slot " + std::to_string(kSlot) + " and refreshed: " + std::to_string(loaded.size()) +
      " items read back");

  ExpectEndsWithZeroOnItsExitButton(pelmora);
}

TEST(UserSaveLoad, TheUnpackedProgramSavesAndLoadsEveryIconThroughItsWindow) {
  if (const std::optional<std::string> why = WhyNotHere()) GTEST_SKIP() << *why;
  Say("the program's folder: " + ToUtf8(unpackedFolder) + " (" + std::to_string(unpackedFolder.size()) +
      " characters)");
  ASSERT_TRUE(test_support::FileExists(unpackedFolder + L"\\pelmora.exe"))
      << "the unpacked zip's folder holds pelmora.exe";
  // COM in the multithreaded apartment: the shell's objects are reached across processes.
  const pelmora::ComApartment apartment(COINIT_MULTITHREADED);
  ASSERT_HRESULT_SUCCEEDED(apartment.Result());
  try {
    if (!test_support::UnderWine()) {
      const ExplorerDesktop desktop;
      SaveAndLoadThroughTheWindow(desktop);
      return;
    }
    for (const bool arrangesItself : {false, true}) {
      SCOPED_TRACE(arrangesItself ? "a desktop that arranges its icons by itself" : "a desktop as it starts");
      const StandInTestDesktop desktop(arrangesItself);
      SaveAndLoadThroughTheWindow(desktop);
      if (HasFatalFailure()) return;
    }
  } catch (const std::exception& error) {
    FAIL() << error.what();
  }
}

}  // namespace
}  // namespace e2e

int main() { return e2e::RunTestsOnUnpackedFolder("user_save_load_test", e2e::unpackedFolder); }
