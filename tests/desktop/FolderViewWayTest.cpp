// The folder-view way's own parts: the labels it makes from display names against a real
// list view's 8-bit answer, how it takes the shell's results, and the thread whose calls
// the window's thread waits for no longer than a limit.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "desktop/FolderViewWayWin32.h"
#include "desktop/LabelConversionWin32.h"
#include "desktop/ShellCallThreadWin32.h"
#include "platform/ComWin32.h"
#include "fakes/FakeCodePage.h"
#include "fakes/FakeFolderViewWin32.h"
#include "platform/Services.h"
#include "standin/HexCodec.h"
#include "support/WindowsProcess.h"

namespace pelmora {

namespace {

using test_support::OwnListView;
using test_support::UniqueWindow;

// The chain macros take an HRESULT only: a BOOL (SetEvent's) or a DWORD would never count
// as failed, so that a chain would go on past a call that failed.
static_assert(IsHresult<HRESULT>);
static_assert(IsHresult<const HRESULT&>);
static_assert(!IsHresult<BOOL>);
static_assert(!IsHresult<DWORD>);
static_assert(!IsHresult<bool>);

struct NameCase {
  const char* name;
  std::wstring text;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class DisplayNameLabelTest : public ::testing::TestWithParam<NameCase> {
 protected:
  // What the list view answers an 8-bit request for item 0 with the usual capacity, as
  // much of it as crosses back on the NT family's way: the first 220 bytes.
  std::string ListViewAnswer(const std::wstring& name) {
    std::wstring text = name;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = text.data();
    SendMessageW(listView_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    char area[260] = {};
    LVITEMA request{};
    request.mask = LVIF_TEXT;
    request.pszText = area;
    request.cchTextMax = sizeof area;
    SendMessageA(listView_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request));
    return std::string(request.pszText, strnlen(request.pszText, 220));
  }

  OwnListView ownListView_{400, 300};
  HWND listView_ = ownListView_.Get();
};

TEST_P(DisplayNameLabelTest, IsTheListViewsOwn8BitAnswerByteForByte) {
  const std::wstring& name = GetParam().text;
  EXPECT_EQ(standin::ToHex(ListViewLabelOf(name, PlatformCodePage())), standin::ToHex(ListViewAnswer(name)));
}

INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNameLabelTest,
    ::testing::Values(NameCase{"Japanese", L"\u3054\u307f\u7bb1"},                // ごみ箱
                      NameCase{"Shortcut", L"\u30e1\u30e2\u5e33"},                // メモ帳, shown without .lnk
                      NameCase{"HiddenExtension", L"readme"},                     // readme.txt as the view shows it
                      NameCase{"OutsideTheCodePage", L"\U0001F363\u30e1\u30e2"},  // 🍣メモ
                      NameCase{"BestFit", L"Caf\u00e9 \u00c5ngstr\u00f6m"},       // Café Ångström
                      NameCase{"PercentAndBackslash", L"100% \\ %d"}, NameCase{"Empty", L""},
                      NameCase{"JustBelowTheCut", std::wstring(109, L'\u3042') + L"x"},  // 219 bytes
                      NameCase{"AtTheCut", std::wstring(110, L'\u3042')},                // 220 bytes
                      NameCase{"CutInsideACharacter", L"x" + std::wstring(110, L'\u3042')},
                      NameCase{"LongerThanTheCapacity", std::wstring(300, L'a')}),
    [](const ::testing::TestParamInfo<NameCase>& tested) { return std::string(tested.param.name); });

// The label is made in the code page that the program hands down, whatever the system's:
// in the fake one "ご" is 0x82 0x54 (in code page 932 it is 0x82 0xB2), a surrogate
// pair two "?".
TEST(DisplayNameLabelCodePage, IsTheOneTheWayIsHanded) {
  const FakeCodePage codePage;
  EXPECT_EQ(standin::ToHex(ListViewLabelOf(L"\u3054 Caf\u00e9 \U0001F363", codePage)),
            standin::ToHex("\x82\x54 Caf\xE9 ??"));
  const IconLabel label = LabelOfName(L"\u3054", codePage);
  EXPECT_EQ(standin::ToHex(label.bytes), standin::ToHex("\x82\x54"));
  EXPECT_EQ(label.utf16, u"\u3054");
}

struct ResultCase {
  HRESULT result;
  Reply reply;
};

TEST(FolderViewResultTest, FailuresAreTakenAsTheListViewsReplies) {
  const ResultCase cases[] = {
      {S_OK, Reply::Done},
      {S_FALSE, Reply::Done},
      {E_NOTIMPL, Reply::Unsupported},
      {E_NOINTERFACE, Reply::Unsupported},
      {E_INVALIDARG, Reply::Refused},
      {E_FAIL, Reply::Refused},
      {RPC_E_DISCONNECTED, Reply::NoAnswer},
      {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), Reply::NoAnswer},
      {HRESULT_FROM_WIN32(RPC_S_CALL_FAILED), Reply::NoAnswer},
      // The shell's objects went with its process, or with its shutting down.
      {CO_E_OBJNOTCONNECTED, Reply::NoAnswer},
      {CO_E_SERVER_STOPPING, Reply::NoAnswer},
  };
  for (const ResultCase& c : cases) {
    EXPECT_EQ(ReplyToResult(c.result), c.reply) << std::hex << static_cast<unsigned long>(c.result);
  }
}

TEST(FolderViewItemIdsTest, AllIdsComeInViewOrderFromOneEnumerationOrTheFewItHeld) {
  struct Case {
    const char* name;
    std::uint16_t count;
    FakeFolderView::Behaviour view;
    ItemIds expected;
    std::size_t held;
    int nextCalls;
  };
  const Case cases[] = {
      {"one call gives all and ends", 3, {.held = 3}, ItemIds::All, 3, 1},
      {"an empty view", 0, {.held = 0}, ItemIds::All, 0, 1},
      {"two at a time", 5, {.held = 5, .perCall = 2, .okWhileMoreLeft = true}, ItemIds::All, 5, 3},
      {"more IDs than counted", 3, {.held = 4}, ItemIds::MoreThanCounted, 0, 1},
      {"fewer IDs than counted", 3, {.held = 2}, ItemIds::EndedEarly, 2, 1},
      {"far fewer than the most a slot holds", 0xFFFF, {.held = 4}, ItemIds::EndedEarly, 4, 1},
      {"none of those counted", 3, {.held = 0}, ItemIds::NotEnumerated, 0, 1},
      {"an enumeration that gives nothing and does not end",
       3,
       {.held = 3, .perCall = 0, .okWhileMoreLeft = true},
       ItemIds::NotEnumerated,
       0,
       1},
      {"a refused enumeration", 3, {.items = E_NOTIMPL, .held = 3}, ItemIds::NotEnumerated, 0, 0},
      {"another interface", 3, {.items = E_NOINTERFACE, .held = 3}, ItemIds::NotEnumerated, 0, 0},
      {"a failing enumeration", 3, {.held = 3, .nextFails = E_FAIL}, ItemIds::NotEnumerated, 0, 1},
      {"a shell that went away", 3, {.held = 3, .nextFails = RPC_E_DISCONNECTED}, ItemIds::NoAnswer, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Microsoft::WRL::ComPtr<FakeFolderView> held = FakeFolderView::Make(c.view);
    FakeFolderView& view = *held.Get();
    std::vector<UniqueItemIdList> ids;
    EXPECT_EQ(TakeItemIds(view, c.count, ids), c.expected);
    EXPECT_EQ(view.askedFlags, static_cast<UINT>(SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER));
    EXPECT_TRUE(IsEqualIID(view.askedInterface, IID_IEnumIDList));
    EXPECT_EQ(view.nextCalls, c.nextCalls);
    EXPECT_LE(view.mostIdsAsked, static_cast<ULONG>(c.count) + 1);
    // The IDs it gave, in the enumeration's order, or none.
    ASSERT_EQ(ids.size(), c.held);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(reinterpret_cast<const unsigned char*>(ids[i].get())[2], i) << "ID " << i;
    }
  }
}

// A view that counts far more items than it holds: the count ends at the items it holds,
// and nothing is asked for by the number it gave, neither in one call nor by index.
TEST(FolderViewCountTest, AViewThatCountsTooManyItemsIsTakenAtTheItemsItHolds) {
  struct Case {
    const char* name;
    FakeFolderView::Behaviour view;
    FolderViewWay::ViewOrder viewOrder;
    Reply reply;
    std::int64_t count;
  };
  constexpr auto kKnown = FolderViewWay::ViewOrder::Known;
  constexpr auto kUnknown = FolderViewWay::ViewOrder::Unknown;
  const Case cases[] = {
      {"an enumeration of four, counted 100,000,000", {.count = 100000000, .held = 4}, kKnown, Reply::Done, 4},
      {"an enumeration of four, counted 2,147,483,647", {.count = 2147483647, .held = 4}, kKnown, Reply::Done, 4},
      {"a refused enumeration: by index up to the first refused",
       {.count = 2147483647, .items = E_NOTIMPL, .held = 4},
       kKnown,
       Reply::Done,
       4},
      {"a failing enumeration: by index", {.count = 100000000, .held = 4, .nextFails = E_FAIL}, kKnown, Reply::Done, 4},
      {"no view order: by index", {.count = 2147483647, .held = 4}, kUnknown, Reply::Done, 4},
      {"more than counted: by index", {.count = 3, .held = 4}, kKnown, Reply::Done, 3},
      {"a negative count: the enumeration", {.count = -1, .held = 4}, kKnown, Reply::Done, 4},
      {"no item at all can be had",
       {.count = 2147483647, .items = E_NOTIMPL, .held = 4, .itemFails = E_FAIL},
       kKnown,
       Reply::Refused,
       0},
      {"a shell that goes away at the first item",
       {.count = 2147483647, .items = E_NOTIMPL, .held = 4, .itemFails = RPC_E_DISCONNECTED},
       kKnown,
       Reply::NoAnswer,
       0},
      {"a count of 65,536 reads as none, as on the list view", {.count = 0x10000, .held = 4}, kKnown, Reply::Done, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Microsoft::WRL::ComPtr<FakeFolderView> held = FakeFolderView::Make(c.view);
    const FakeFolderView& view = *held.Get();
    FolderViewWay folderView(nullptr, c.viewOrder, PlatformCodePage());
    ASSERT_EQ(folderView.TakeView(static_cast<IFolderView*>(held.Get())), Reply::Done);
    const DesktopAnswer<std::int64_t> count = folderView.GetIconCount();
    EXPECT_EQ(count.reply, c.reply);
    EXPECT_EQ(count.value, c.count);
    EXPECT_LE(view.mostIdsAsked, kMostItemIdsAsked);
    EXPECT_LE(view.nextCalls, 1);
    // By index: up to the first refused and no further.
    EXPECT_LE(view.itemCalls, 5);
    EXPECT_LE(view.largestIndexAsked, 4);
    if (count.reply == Reply::Done && count.value > 0) {
      const std::int64_t last = count.value - 1;
      const DesktopAnswer<IconPoint> at = folderView.GetIconPosition(static_cast<int>(last));
      EXPECT_EQ(at.reply, Reply::Done);
      EXPECT_EQ(at.value.x, FakeFolderView::PositionOf(static_cast<int>(last)).x);
    }
  }
}

// What the call thread's context saw: the thread it was made and released on.
struct Witness {
  static inline std::atomic<DWORD> releasedOn{0};
  DWORD madeOn = GetCurrentThreadId();
  int calls = 0;
  ~Witness() { releasedOn = GetCurrentThreadId(); }
};

TEST(ShellCallThreadTest, CallsRunOnTheThreadWithOneContextThatItAlsoReleases) {
  Witness::releasedOn = 0;
  {
    ShellCallThread<Witness> calls;
    ASSERT_TRUE(calls.Started());
    const std::function<DWORD(Witness&)> where = [](Witness& context) {
      ++context.calls;
      return GetCurrentThreadId();
    };
    const std::optional<DWORD> first = calls.Call(where, 5000);
    ASSERT_TRUE(first);
    EXPECT_NE(*first, GetCurrentThreadId());
    EXPECT_EQ(calls.Call(where, 5000), first);
    const std::optional<int> count =
        calls.Call(std::function<int(Witness&)>([](Witness& context) { return context.calls; }), 5000);
    EXPECT_EQ(count, 2);
    // The context was made on that thread too.
    const std::optional<DWORD> madeOn =
        calls.Call(std::function<DWORD(Witness&)>([](Witness& context) { return context.madeOn; }), 5000);
    EXPECT_EQ(madeOn, first);
  }
  // The thread ends by itself once it is let go, and releases its context there.
  for (int i = 0; i < 500 && Witness::releasedOn == 0; ++i) {
    Sleep(10);
  }
  EXPECT_NE(Witness::releasedOn.load(), 0u);
  EXPECT_NE(Witness::releasedOn.load(), GetCurrentThreadId());
}

TEST(ShellCallThreadTest, AnUnansweredCallIsGivenUpAfterItsLimitAndNothingMoreIsSent) {
  ShellCallThread<Witness> calls;
  ASSERT_TRUE(calls.Started());
  auto release = std::make_shared<std::atomic<bool>>(false);
  const auto start = std::chrono::steady_clock::now();
  const std::optional<int> hung = calls.Call(std::function<int(Witness&)>([release](Witness&) {
                                               while (!*release) {
                                                 Sleep(10);
                                               }
                                               return 1;
                                             }),
                                             300);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(hung);
  EXPECT_TRUE(calls.AbandonedForTesting());
  EXPECT_GE(waited, std::chrono::milliseconds(290));
  // The next call is refused at once without running.
  bool ran = false;
  EXPECT_FALSE(calls.Call(std::function<int(Witness&)>([&ran](Witness&) {
                            ran = true;
                            return 2;
                          }),
                          5000));
  EXPECT_FALSE(ran);
  *release = true;
}

TEST(ShellCallThreadTest, AnErrorInACallIsThrownInTheCallerAndTheThreadGoesOn) {
  ShellCallThread<Witness> calls;
  ASSERT_TRUE(calls.Started());
  // A call that throws did answer: the caller learns what went wrong, not that the shell
  // was silent, and the next call runs.
  EXPECT_THROW(calls.Call([](Witness&) -> int { throw std::runtime_error("no memory left"); }, 5000),
               std::runtime_error);
  EXPECT_FALSE(calls.AbandonedForTesting());
  EXPECT_EQ(calls.Call([](Witness& context) { return ++context.calls; }, 5000), 1);
}

TEST(ShellCallThreadTest, TakesACallThatCanOnlyBeMoved) {
  ShellCallThread<Witness> calls;
  auto owned = std::make_unique<std::wstring>(L"\u3054\u307f\u7bb1");
  const std::optional<std::wstring> text = calls.Call([owned = std::move(owned)](Witness&) { return *owned; }, 5000);
  EXPECT_EQ(text, std::optional<std::wstring>(L"\u3054\u307f\u7bb1"));
}

LRESULT CALLBACK AnswerFortyTwo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    return 42;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(ShellCallThreadTest, TheWaitingThreadAnswersWhatOtherThreadsSendIt) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = AnswerFortyTwo;
  windowClass.lpszClassName = L"PelmoraAnswerFortyTwo";
  RegisterClassW(&windowClass);
  const UniqueWindow window(
      CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(window, nullptr);
  ShellCallThread<Witness> calls;
  HWND target = window.get();
  // A shell that asks this program something while it waits for the shell's answer.
  const std::optional<LRESULT> answer = calls.Call(
      std::function<LRESULT(Witness&)>([target](Witness&) { return SendMessageW(target, WM_APP, 0, 0); }), 5000);
  EXPECT_EQ(answer, 42);
}

TEST(FolderViewReachTest, AListViewThatIsNotTheDesktopsIsNotReachedThroughTheShell) {
  const OwnListView listView(400, 300);
  FolderViewWay folderView(listView.Get(), FolderViewWay::ViewOrder::Known, PlatformCodePage());
  EXPECT_EQ(folderView.Reach(), Reply::Unsupported);
}

}  // namespace

}  // namespace pelmora
