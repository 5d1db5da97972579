// The folder-view way's own parts: the labels it makes from display names against a real
// list view's 8-bit answer, how it takes the shell's results, and the thread whose calls
// the window's thread waits for no longer than a limit.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A view in this process whose Items hands out an enumeration as a case describes it;
// everything else it refuses. Lives on the stack: its references are not counted.
class EnumeratingView final : public IFolderView, public IEnumIDList {
 public:
  struct Behaviour {
    // Items' answer; a failure hands out nothing.
    HRESULT items = S_OK;
    // The IDs the enumeration holds.
    int held = 0;
    // The most IDs one Next call gives.
    ULONG perCall = 0xFFFFFFFF;
    // Whether Next answers S_OK when it gave fewer than asked for while more are left, as
    // an enumeration that hands out a few at a time may.
    bool okWhileMoreLeft = false;
    // Next's answer instead of any IDs; S_OK: none.
    HRESULT nextFails = S_OK;
  };
  explicit EnumeratingView(const Behaviour& behaviour) : behaviour_(behaviour) {}

  UINT askedFlags = 0;
  IID askedInterface{};
  int nextCalls = 0;

  // IUnknown, for both interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (IsEqualIID(iid, IID_IEnumIDList)) {
      *object = static_cast<IEnumIDList*>(this);
    } else if (IsEqualIID(iid, IID_IFolderView) || IsEqualIID(iid, IID_IUnknown)) {
      *object = static_cast<IFolderView*>(this);
    }
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // IFolderView
  HRESULT STDMETHODCALLTYPE Items(UINT flags, REFIID iid, void** object) override {
    askedFlags = flags;
    askedInterface = iid;
    *object = nullptr;
    if (FAILED(behaviour_.items)) {
      return behaviour_.items;
    }
    return QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE GetCurrentViewMode(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCurrentViewMode(UINT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFolder(REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Item(int, PITEMID_CHILD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ItemCount(UINT, int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSelectionMarkedItem(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFocusedItem(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetItemPosition(PCUITEMID_CHILD, POINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSpacing(POINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDefaultSpacing(POINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAutoArrange() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SelectItem(int, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SelectAndPositionItems(UINT, PCUITEMID_CHILD_ARRAY, POINT*, DWORD) override {
    return E_NOTIMPL;
  }

  // IEnumIDList: the IDs are numbered from 0; ID n is one item of four bytes whose third
  // byte is n.
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, PITEMID_CHILD* items, ULONG* fetched) override {
    ++nextCalls;
    *fetched = 0;
    if (FAILED(behaviour_.nextFails)) {
      return behaviour_.nextFails;
    }
    while (*fetched < wanted && *fetched < behaviour_.perCall && given_ < behaviour_.held) {
      auto* bytes = static_cast<unsigned char*>(CoTaskMemAlloc(6));
      const unsigned char id[6] = {4, 0, static_cast<unsigned char>(given_++), 0, 0, 0};
      std::memcpy(bytes, id, sizeof id);
      items[(*fetched)++] = reinterpret_cast<PITEMID_CHILD>(bytes);
    }
    return *fetched == wanted || (behaviour_.okWhileMoreLeft && given_ < behaviour_.held) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumIDList**) override { return E_NOTIMPL; }

 private:
  Behaviour behaviour_;
  int given_ = 0;
};

TEST(FolderViewItemIdsTest, AllIdsComeInViewOrderFromOneEnumerationOrNoneAtAll) {
  struct Case {
    const char* name;
    int count;
    EnumeratingView::Behaviour view;
    HRESULT expected;
    int nextCalls;
  };
  const Case cases[] = {
      {"one call gives all and ends", 3, {.held = 3}, S_OK, 1},
      {"an empty view", 0, {.held = 0}, S_OK, 1},
      {"two at a time", 5, {.held = 5, .perCall = 2, .okWhileMoreLeft = true}, S_OK, 3},
      {"more IDs than counted", 3, {.held = 4}, S_FALSE, 1},
      {"fewer IDs than counted", 3, {.held = 2}, S_FALSE, 1},
      {"an enumeration that gives nothing and does not end",
       3,
       {.held = 3, .perCall = 0, .okWhileMoreLeft = true},
       S_FALSE,
       1},
      {"a refused enumeration", 3, {.items = E_NOTIMPL, .held = 3}, E_NOTIMPL, 0},
      {"another interface", 3, {.items = E_NOINTERFACE, .held = 3}, E_NOINTERFACE, 0},
      {"a failing enumeration", 3, {.held = 3, .nextFails = E_FAIL}, E_FAIL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnumeratingView view(c.view);
    std::vector<UniqueItemIdList> ids;
    EXPECT_EQ(TakeItemIds(view, c.count, ids), c.expected);
    EXPECT_EQ(view.askedFlags, static_cast<UINT>(SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER));
    EXPECT_TRUE(IsEqualIID(view.askedInterface, IID_IEnumIDList));
    EXPECT_EQ(view.nextCalls, c.nextCalls);
    // All of them, in the enumeration's order, or none.
    ASSERT_EQ(ids.size(), c.expected == S_OK ? static_cast<std::size_t>(c.count) : 0u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(reinterpret_cast<const unsigned char*>(ids[i].get())[2], i) << "ID " << i;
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
  FolderViewWay folderView(listView.Get(), true, PlatformCodePage());
  EXPECT_EQ(folderView.Reach(), Reply::Unsupported);
}

}  // namespace

}  // namespace pelmora
