// The stand-in desktop's folder view, reached from this process over COM in the
// multithreaded apartment, by the same chain of calls that reaches Explorer's desktop:
// ShellWindows, FindWindowSW(SWC_DESKTOP), the top-level browser, its active view, the
// view's IFolderView and the folder's IShellFolder. Also the desktop's own record of
// positions, which a refresh restores.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wrl/client.h>

#include "platform/ComWin32.h"
#include "standin/StandInProtocol.h"
#include "support/DesktopFolderView.h"
#include "support/StandInDesktop.h"
#include "support/StandsAt.h"
#include "support/WindowsProcess.h"

namespace {

using Microsoft::WRL::ComPtr;
using test_support::DesktopIcon;
using test_support::StandInDesktop;
using test_support::StandInDump;
using test_support::StandInOptions;
using test_support::ToWide;

using pelmora::ComApartment;
using test_support::OwnedItemId;
using OwnedText = pelmora::UniqueCoTaskMem<wchar_t>;

// The desktop's folder view as a client holds it, with the window its view gave.
using FolderViewClient = test_support::DesktopFolderView;

class FolderViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
    ASSERT_HRESULT_SUCCEEDED(apartment_.Result());
  }

  // Reaches the folder view of the running stand-in, or fails the test.
  FolderViewClient Reach() {
    FolderViewClient client;
    pelmora::RoadTaken road;
    const pelmora::RoadEnd end = test_support::ReachDesktopFolderView(client, road);
    EXPECT_EQ(end, pelmora::RoadEnd::DesktopView) << test_support::RoadEndText(end, road);
    return client;
  }

 private:
  // COM in the multithreaded apartment, as the program's call thread has it.
  ComApartment apartment_{COINIT_MULTITHREADED};
};

OwnedItemId ItemAt(IFolderView* view, int index) {
  PITEMID_CHILD item = nullptr;
  EXPECT_HRESULT_SUCCEEDED(view->Item(index, &item)) << "item " << index;
  return OwnedItemId(item);
}

std::optional<std::wstring> DisplayName(IShellFolder* folder, PCUITEMID_CHILD item) {
  STRRET name{};
  if (FAILED(folder->GetDisplayNameOf(item, SHGDN_NORMAL, &name))) {
    return std::nullopt;
  }
  EXPECT_EQ(name.uType, static_cast<UINT>(STRRET_WSTR));
  LPWSTR text = nullptr;
  if (FAILED(StrRetToStrW(&name, item, &text))) {
    return std::nullopt;
  }
  const OwnedText owned(text);
  return std::wstring(owned.get());
}

POINT PositionOf(IFolderView* view, PCUITEMID_CHILD item) {
  POINT point{-1, -1};
  EXPECT_HRESULT_SUCCEEDED(view->GetItemPosition(item, &point));
  return point;
}

// The view window the chain must reach: "SHELLDLL_DefView" under Progman, or in the
// worker window that holds the icons.
HWND ExpectedViewWindow(bool workerWindow) {
  HWND parent = FindWindowW(workerWindow ? nullptr : L"Progman", nullptr);
  if (workerWindow) {
    for (HWND worker = FindWindowExW(nullptr, nullptr, L"WorkerW", nullptr); worker != nullptr;
         worker = FindWindowExW(nullptr, worker, L"WorkerW", nullptr)) {
      if (HWND view = FindWindowExW(worker, nullptr, L"SHELLDLL_DefView", nullptr)) {
        return view;
      }
    }
    return nullptr;
  }
  return FindWindowExW(parent, nullptr, L"SHELLDLL_DefView", nullptr);
}

TEST_F(FolderViewTest, TheChainEndsAtTheStandInsViewWindowWhereverItStands) {
  for (const bool workerWindow : {false, true}) {
    SCOPED_TRACE(workerWindow ? "in a worker window" : "under Progman");
    StandInOptions options = StandInOptions::Icons({{20, 10, "one"}});
    if (workerWindow) {
      options.WithWorkerWindow();
    }
    const StandInDesktop desktop(options);
    const FolderViewClient client = Reach();
    ASSERT_NE(client.viewWindow, nullptr);
    EXPECT_EQ(client.viewWindow, ExpectedViewWindow(workerWindow));
    wchar_t className[64] = {};
    GetClassNameW(client.viewWindow, className, 64);
    EXPECT_STREQ(className, L"SHELLDLL_DefView");
    EXPECT_EQ(FindWindowExW(client.viewWindow, nullptr, WC_LISTVIEWW, nullptr), desktop.ListView());
  }
}

struct NamedIcon {
  std::int32_t x;
  std::int32_t y;
  // UTF-8, as the icon file holds it.
  const char* label;
  // What GetDisplayNameOf must give: the list view's own Unicode text.
  const wchar_t* name;
};

TEST_F(FolderViewTest, ItemsHaveTheListViewsNamesAndPositions) {
  const NamedIcon icons[] = {
      {20, 10, "\u3054\u307f\u7bb1", L"\u3054\u307f\u7bb1"},                           // ごみ箱
      {20, 100, "\u30bd\u30d5\u30c8\u8868\u793a", L"\u30bd\u30d5\u30c8\u8868\u793a"},  // ソフト表示
      // A character outside code page 932, held as a surrogate pair.
      {110, 10, "\U0001F363\u30e1\u30e2", L"\xD83C\xDF63\u30e1\u30e2"},  // 🍣メモ
      {110, 190, "100% \\\\server\\share", L"100% \\\\server\\share"},
      {-30, 400, "Documents", L"Documents"},
  };
  StandInOptions options;
  for (const NamedIcon& named : icons) {
    options.icons.push_back({named.x, named.y, named.label});
  }
  const StandInDesktop desktop(options);
  desktop.ResetLog();
  const FolderViewClient client = Reach();
  ASSERT_NE(client.folder, nullptr);

  int count = 0;
  ASSERT_HRESULT_SUCCEEDED(client.folderView->ItemCount(SVGIO_ALLVIEW, &count));
  ASSERT_EQ(count, static_cast<int>(std::size(icons)));
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    const OwnedItemId item = ItemAt(client.folderView.Get(), i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(DisplayName(client.folder.Get(), item.get()), std::wstring(icons[i].name));
    const POINT point = PositionOf(client.folderView.Get(), item.get());
    EXPECT_TRUE(test_support::StandsAt(point, icons[i].x, icons[i].y));
  }
  // GetFolder, the count, and three calls for each item, all answered by the stand-in.
  EXPECT_EQ(desktop.Dump().folderViewCalls, 2 + 3 * count);
}

TEST_F(FolderViewTest, AutoArrangeIsTheListViewsStyle) {
  struct Case {
    const char* name;
    bool autoArrange;
    HRESULT expected;
  };
  for (const Case& c : {Case{"off", false, S_FALSE}, Case{"on", true, S_OK}}) {
    SCOPED_TRACE(c.name);
    StandInOptions options = StandInOptions::DefaultIcons();
    if (c.autoArrange) {
      options.WithAutoArrange();
    }
    const StandInDesktop desktop(options);
    const FolderViewClient client = Reach();
    ASSERT_NE(client.folderView, nullptr);
    EXPECT_EQ(client.folderView->GetAutoArrange(), c.expected);
  }
}

TEST_F(FolderViewTest, ItemsOfOneLabelHaveParsingNamesOfTheirOwn) {
  // As the paths of two files tell apart a shortcut and an Internet shortcut of one name.
  const StandInDesktop desktop(StandInOptions::Icons({{20, 10, "memo"}, {20, 100, "memo"}, {20, 190, "PC"}}));
  const FolderViewClient client = Reach();
  ASSERT_NE(client.folder, nullptr);
  const std::vector<test_support::ShownItem> items = test_support::ReadShownItems(client);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].name, L"memo");
  EXPECT_EQ(items[1].name, L"memo");
  EXPECT_NE(items[0].parsingName, items[1].parsingName);
  EXPECT_NE(items[0].parsingName, L"memo");
  EXPECT_TRUE(test_support::StandsAt(items[1].position, 20, 100));
  EXPECT_EQ(test_support::FindShownItem(items, items[1].parsingName), &items[1]);
}

TEST_F(FolderViewTest, TheFolderFlagsTurnTheDesktopsOwnArrangementOffAndOnAgain) {
  const StandInDesktop desktop(StandInOptions::DefaultIcons().WithAutoArrange());
  const FolderViewClient client = Reach();
  ASSERT_NE(client.folderView, nullptr);
  ComPtr<IFolderView2> flagged;
  ASSERT_HRESULT_SUCCEEDED(client.folderView.As(&flagged));
  struct Step {
    const char* name;
    DWORD flags;
    HRESULT arranges;
  };
  for (const Step& step : {Step{"off", 0, S_FALSE}, Step{"on again", FWF_AUTOARRANGE, S_OK}}) {
    SCOPED_TRACE(step.name);
    ASSERT_HRESULT_SUCCEEDED(flagged->SetCurrentFolderFlags(FWF_AUTOARRANGE, step.flags));
    DWORD flags = 0;
    ASSERT_HRESULT_SUCCEEDED(flagged->GetCurrentFolderFlags(&flags));
    EXPECT_EQ(flags & (FWF_AUTOARRANGE | FWF_DESKTOP), step.flags | FWF_DESKTOP);
    EXPECT_EQ(client.folderView->GetAutoArrange(), step.arranges);
    EXPECT_EQ((GetWindowLongPtrW(desktop.ListView(), GWL_STYLE) & LVS_AUTOARRANGE) != 0, step.flags != 0);
  }
}

StandInOptions FourIcons() {
  return StandInOptions::Icons(
      {{20, 10, "\u3054\u307f\u7bb1"}, {20, 100, "PC"}, {20, 190, "\U0001F363\u30e1\u30e2"}, {20, 280, "memo"}});
}

TEST_F(FolderViewTest, OneCallMovesSeveralItemsAndTheDesktopKeepsThemAcrossARefresh) {
  const StandInDesktop desktop(FourIcons());
  desktop.ResetLog();
  const FolderViewClient client = Reach();
  ASSERT_NE(client.folderView, nullptr);
  const OwnedItemId first = ItemAt(client.folderView.Get(), 0);
  const OwnedItemId third = ItemAt(client.folderView.Get(), 2);
  const OwnedItemId fourth = ItemAt(client.folderView.Get(), 3);
  PCUITEMID_CHILD items[] = {third.get(), first.get(), fourth.get()};
  POINT points[] = {{500, 300}, {700, 40}, {-20, 600}};
  ASSERT_HRESULT_SUCCEEDED(client.folderView->SelectAndPositionItems(3, items, points, SVSI_POSITIONITEM));

  StandInDump dump = desktop.Dump();
  ASSERT_EQ(dump.folderViewMoves.size(), 3u);
  const int movedIndexes[] = {2, 0, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dump.folderViewMoves[i].index, movedIndexes[i]);
    EXPECT_TRUE(test_support::StandsAt(dump.folderViewMoves[i], points[i].x, points[i].y));
  }
  const POINT expected[] = {{700, 40}, {20, 100}, {500, 300}, {-20, 600}};
  // Straight after the move, and again after a refresh: the desktop keeps the places.
  for (const bool refreshed : {false, true}) {
    SCOPED_TRACE(refreshed ? "after a refresh" : "after the move");
    if (refreshed) {
      ASSERT_TRUE(desktop.Refresh());
      dump = desktop.Dump();
    }
    ASSERT_EQ(dump.items.size(), 4u);
    ASSERT_EQ(dump.remembered.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(dump.items[i].x, expected[i].x) << "item " << i;
      EXPECT_EQ(dump.items[i].y, expected[i].y) << "item " << i;
      EXPECT_EQ(dump.remembered[i].index, i);
      EXPECT_EQ(dump.remembered[i].x, expected[i].x) << "item " << i;
      EXPECT_EQ(dump.remembered[i].y, expected[i].y) << "item " << i;
    }
  }
  // The folder view reports them there too.
  const POINT there = PositionOf(client.folderView.Get(), third.get());
  EXPECT_TRUE(test_support::StandsAt(there, 500, 300));
  // The list view's own requests are not how the folder view moves.
  EXPECT_TRUE(dump.moves.empty());
}

TEST_F(FolderViewTest, ARefreshUndoesMovesSentStraightToTheListViewButKeepsTheUsers) {
  const StandInDesktop desktop(FourIcons());
  // Another program's move, straight to the list view, as Pelmora has always moved icons.
  ASSERT_TRUE(SendMessageW(desktop.ListView(), LVM_SETITEMPOSITION, 1, MAKELPARAM(600, 500)));
  // A user's drag.
  ASSERT_TRUE(desktop.PlaceIcon(3, 300, 250));
  StandInDump dump = desktop.Dump();
  EXPECT_TRUE(test_support::StandsAt(dump.items[1], 600, 500)) << "the list view shows the move at first";
  EXPECT_TRUE(test_support::StandsAt(dump.remembered[1], 20, 100)) << "the desktop's record does not take it";

  ASSERT_TRUE(desktop.Refresh());
  dump = desktop.Dump();
  EXPECT_TRUE(test_support::StandsAt(dump.items[1], 20, 100));
  EXPECT_TRUE(test_support::StandsAt(dump.items[3], 300, 250));
  EXPECT_TRUE(test_support::StandsAt(dump.items[0], 20, 10));
}

// The bytes of a whole item ID list, its terminator included.
std::string IdBytes(PCUITEMID_CHILD item) {
  if (item == nullptr) {
    return {};
  }
  const auto* bytes = reinterpret_cast<const char*>(item);
  for (std::size_t size = 0;;) {
    std::uint16_t length = 0;
    std::memcpy(&length, bytes + size, sizeof length);
    if (length == 0) {
      return std::string(bytes, size + sizeof length);
    }
    size += length;
  }
}

TEST_F(FolderViewTest, ItemsEnumeratesEveryWholeIdInTheOrderAskedForInAsManyCallsAsAsked) {
  struct Case {
    const char* name;
    UINT flags;
    // IDs asked for at each Next call.
    ULONG perCall;
    // The item indexes in the order the enumeration must give them.
    std::vector<int> order;
    // Next's answers until the one that ends the enumeration.
    std::vector<HRESULT> answers;
  };
  // By name ("PC", "memo", ごみ箱, 🍣メモ), the folder's own order, which is not the view's.
  const std::vector<int> byName = {1, 3, 0, 2};
  const Case cases[] = {
      {"all at once, in view order", SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER, 5, {0, 1, 2, 3}, {S_FALSE}},
      {"one at a time", SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER, 1, {0, 1, 2, 3}, {S_OK, S_OK, S_OK, S_OK, S_FALSE}},
      {"three at a time", SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER, 3, {0, 1, 2, 3}, {S_OK, S_FALSE}},
      {"exactly all", SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER, 4, {0, 1, 2, 3}, {S_OK, S_FALSE}},
      {"in the folder's order", SVGIO_ALLVIEW, 5, byName, {S_FALSE}},
  };
  const StandInDesktop desktop(FourIcons());
  const FolderViewClient client = Reach();
  ASSERT_NE(client.folderView, nullptr);
  std::vector<std::string> byIndex;
  for (int i = 0; i < 4; ++i) {
    byIndex.push_back(IdBytes(ItemAt(client.folderView.Get(), i).get()));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.ResetLog();
    ComPtr<IEnumIDList> items;
    ASSERT_HRESULT_SUCCEEDED(client.folderView->Items(c.flags, IID_PPV_ARGS(&items)));
    ASSERT_NE(items, nullptr);
    std::vector<OwnedItemId> ids;
    std::vector<HRESULT> answers;
    HRESULT answer = S_OK;
    while (answer == S_OK && answers.size() < 10) {
      std::vector<PITEMID_CHILD> received(c.perCall, nullptr);
      ULONG fetched = 0;
      answer = items->Next(c.perCall, received.data(), &fetched);
      answers.push_back(answer);
      ASSERT_LE(fetched, c.perCall);
      for (ULONG i = 0; i < fetched; ++i) {
        ids.emplace_back(received[i]);
      }
    }
    EXPECT_EQ(answers, c.answers);
    ASSERT_EQ(ids.size(), c.order.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Whole, as Item gives it, so that the folder names it.
      EXPECT_EQ(IdBytes(ids[i].get()), byIndex[static_cast<std::size_t>(c.order[i])]) << "ID " << i;
    }
    EXPECT_EQ(DisplayName(client.folder.Get(), ids.back().get()),
              std::wstring(c.order.back() == 2 ? L"\xD83C\xDF63\u30e1\u30e2" : L"memo"));
    const StandInDump dump = desktop.Dump();
    EXPECT_EQ(dump.idRequests.items, 1);
    EXPECT_EQ(dump.idRequests.next, static_cast<int>(c.answers.size()));
    EXPECT_EQ(dump.idRequests.item, 0);
  }
}

TEST_F(FolderViewTest, ItemsRefusesWhatItCannotEnumerate) {
  struct Case {
    const char* name;
    bool refusesItems;
    UINT flags;
    IID iid;
    HRESULT expected;
  };
  const Case cases[] = {
      {"a view that refuses Items", true, SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER, IID_IEnumIDList, E_NOTIMPL},
      {"another interface", false, SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER, IID_IShellFolder, E_NOINTERFACE},
      {"the background", false, SVGIO_BACKGROUND, IID_IEnumIDList, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInOptions options = FourIcons();
    if (c.refusesItems) {
      options.WithFolderViewRefusingItems();
    }
    const StandInDesktop desktop(options);
    const FolderViewClient client = Reach();
    ASSERT_NE(client.folderView, nullptr);
    ComPtr<IUnknown> items;
    EXPECT_EQ(client.folderView->Items(c.flags, c.iid, reinterpret_cast<void**>(items.GetAddressOf())), c.expected);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(desktop.Dump().idRequests.items, 1);
  }
}

TEST_F(FolderViewTest, AnItemIdKeepsItsItemAndAForeignOneIsRefused) {
  // The last icon goes once the stand-in has answered one list-view request.
  const StandInDesktop desktop(FourIcons().WithRemoveAfter(1));
  const FolderViewClient client = Reach();
  ASSERT_NE(client.folderView, nullptr);
  std::vector<OwnedItemId> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(ItemAt(client.folderView.Get(), i));
  }
  ASSERT_EQ(SendMessageW(desktop.ListView(), LVM_GETITEMCOUNT, 0, 0), 4);
  int count = 0;
  ASSERT_HRESULT_SUCCEEDED(client.folderView->ItemCount(SVGIO_ALLVIEW, &count));
  ASSERT_EQ(count, 3);
  EXPECT_EQ(PositionOf(client.folderView.Get(), items[2].get()).y, 190);
  EXPECT_EQ(DisplayName(client.folder.Get(), items[1].get()), L"PC");
  POINT point{};
  EXPECT_EQ(client.folderView->GetItemPosition(items[3].get(), &point), E_INVALIDARG) << "the item is gone";
  STRRET name{};
  EXPECT_EQ(client.folder->GetDisplayNameOf(items[3].get(), SHGDN_NORMAL, &name), E_INVALIDARG);

  // An ID of another format: its length is not the stand-in's.
  const unsigned char foreign[] = {4, 0, 0x31, 0x00, 0, 0};
  EXPECT_EQ(client.folderView->GetItemPosition(reinterpret_cast<PCUITEMID_CHILD>(foreign), &point), E_INVALIDARG);
  // The stand-in's length and layout, another magic number.
  unsigned char lookalike[kStandInItemIdBytes + 2] = {};
  std::memcpy(lookalike, items[0].get(), sizeof lookalike);
  lookalike[2] ^= 0xFF;
  EXPECT_EQ(client.folderView->GetItemPosition(reinterpret_cast<PCUITEMID_CHILD>(lookalike), &point), E_INVALIDARG);
  // One unknown item in a move moves none.
  PCUITEMID_CHILD mixed[] = {items[0].get(), reinterpret_cast<PCUITEMID_CHILD>(lookalike)};
  POINT points[] = {{400, 400}, {500, 500}};
  EXPECT_EQ(client.folderView->SelectAndPositionItems(2, mixed, points, SVSI_POSITIONITEM), E_INVALIDARG);
  EXPECT_EQ(desktop.Dump().items[0].x, 20);
}

TEST_F(FolderViewTest, AViewThatRefusesMovesMovesNothing) {
  const StandInDesktop desktop(FourIcons().WithFolderViewRefusingMoves());
  const FolderViewClient client = Reach();
  ASSERT_NE(client.folderView, nullptr);
  const OwnedItemId item = ItemAt(client.folderView.Get(), 1);
  PCUITEMID_CHILD items[] = {item.get()};
  POINT points[] = {{400, 300}};
  EXPECT_EQ(client.folderView->SelectAndPositionItems(1, items, points, SVSI_POSITIONITEM), E_NOTIMPL);
  const StandInDump dump = desktop.Dump();
  EXPECT_TRUE(test_support::StandsAt(dump.items[1], 20, 100));
  EXPECT_TRUE(dump.folderViewMoves.empty());
  EXPECT_EQ(dump.remembered[1].x, 20);
}

TEST_F(FolderViewTest, WithoutAFolderViewShellWindowsFailsAtOnce) {
  struct Case {
    const char* name;
    bool standIn;
  };
  for (const Case& c : {Case{"no stand-in", false}, Case{"a stand-in without a folder view", true}}) {
    SCOPED_TRACE(c.name);
    std::optional<StandInDesktop> desktop;
    if (c.standIn) {
      desktop.emplace(FourIcons().WithoutFolderView());
    }
    const ULONGLONG start = GetTickCount64();
    ComPtr<IShellWindows> windows;
    const HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&windows));
    const ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_TRUE(FAILED(result)) << "HRESULT 0x" << std::hex << result;
    EXPECT_EQ(windows, nullptr);
    // Not the half a minute that COM waits for a server it starts itself.
    EXPECT_LT(elapsed, 10000u);
    RecordProperty(c.standIn ? "no_folder_view_ms" : "no_standin_ms", std::to_string(elapsed));
    std::printf("%s: CoCreateInstance(CLSID_ShellWindows) = 0x%08lX after %llu ms\n", c.name,
                static_cast<unsigned long>(result), static_cast<unsigned long long>(elapsed));
  }
}

// What the abandoned call left behind: the thread owns its own share.
struct AbandonedCall {
  ComPtr<IFolderView> view;
  HANDLE finished = nullptr;
  HRESULT result = E_PENDING;
  int count = -1;
};

TEST_F(FolderViewTest, ACallPastTheHangPointIsNotAnswered) {
  constexpr int kAnswered = 2;
  StandInDesktop desktop(FourIcons().WithFolderViewHangAfter(kAnswered));
  const FolderViewClient client = Reach();
  ASSERT_NE(client.folderView, nullptr);
  // GetFolder, made while reaching the view, was the first call; the count the second.
  int count = 0;
  ASSERT_HRESULT_SUCCEEDED(client.folderView->ItemCount(SVGIO_ALLVIEW, &count));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(desktop.Dump().folderViewCalls, kAnswered);

  const test_support::UniqueHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_NE(finished, nullptr);
  auto call = std::make_shared<AbandonedCall>();
  call->view = client.folderView;
  call->finished = finished.get();
  std::thread([call] {
    const ComApartment apartment(COINIT_MULTITHREADED);
    call->result = call->view->ItemCount(SVGIO_ALLVIEW, &call->count);
    call->view.Reset();
    SetEvent(call->finished);
  }).detach();
  // The stand-in holds the call for a minute; no answer comes within 5 seconds.
  EXPECT_EQ(WaitForSingleObject(finished.get(), 5000), static_cast<DWORD>(WAIT_TIMEOUT));

  // Stopping the stand-in ends the hang (or, failing that, the stand-in): the abandoned
  // call then returns instead of waiting out the minute, and this process can end.
  desktop.Stop();
  EXPECT_EQ(WaitForSingleObject(finished.get(), 40000), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
