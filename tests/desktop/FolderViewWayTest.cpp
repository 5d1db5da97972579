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
#include <string>
#include <thread>

#include "desktop/FolderViewWayWin32.h"
#include "desktop/ShellCallThreadWin32.h"
#include "standin-desktop/HexCodec.h"
#include "support/WindowsProcess.h"

namespace pelmora {

namespace {

using test_support::OwnListView;
using test_support::UniqueWindow;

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
  EXPECT_EQ(standin::ToHex(ListViewLabelOf(name)), standin::ToHex(ListViewAnswer(name)));
}

INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNameLabelTest,
    ::testing::Values(NameCase{"Japanese", L"\u3054\u307f\u7bb1"},                  // ごみ箱
                      NameCase{"Shortcut", L"\u30e1\u30e2\u5e33"},                   // メモ帳, shown without .lnk
                      NameCase{"HiddenExtension", L"readme"},                       // readme.txt as the view shows it
                      NameCase{"OutsideTheCodePage", L"\U0001F363\u30e1\u30e2"},    // 🍣メモ
                      NameCase{"BestFit", L"Caf\u00e9 \u00c5ngstr\u00f6m"},         // Café Ångström
                      NameCase{"PercentAndBackslash", L"100% \\ %d"},
                      NameCase{"Empty", L""},
                      NameCase{"JustBelowTheCut", std::wstring(109, L'\u3042') + L"x"},  // 219 bytes
                      NameCase{"AtTheCut", std::wstring(110, L'\u3042')},                // 220 bytes
                      NameCase{"CutInsideACharacter", L"x" + std::wstring(110, L'\u3042')},
                      NameCase{"LongerThanTheCapacity", std::wstring(300, L'a')}),
    [](const ::testing::TestParamInfo<NameCase>& tested) { return std::string(tested.param.name); });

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
  };
  for (const ResultCase& c : cases) {
    EXPECT_EQ(ReplyToResult(c.result), c.reply) << std::hex << static_cast<unsigned long>(c.result);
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
  EXPECT_TRUE(calls.Abandoned());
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
  const UniqueWindow window(CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                            nullptr, nullptr, nullptr));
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
  FolderViewWay folderView(listView.Get());
  EXPECT_EQ(folderView.Reach(), Reply::Unsupported);
  // Its other way is the list view itself.
  std::unique_ptr<DesktopIcons> other = folderView.Fallback();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetIconCount().reply, Reply::Done);
}

}  // namespace

}  // namespace pelmora
