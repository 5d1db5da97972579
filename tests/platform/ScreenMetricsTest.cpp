// The screen size in physical pixels: which question is asked on a system with the
// per-monitor switch, on one that knows only its first version, and on one without it,
// against a fake system whose display is scaled, alone, through the Windows user services
// and in a hold across many questions; then the system's own functions.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ScreenMetricsWin32.h"
#include "platform/Services.h"
#include "platform/SystemFunctionsWin32.h"

namespace pelmora {

namespace {

// The thread's awareness before the question: what the program runs with.
const auto kUnaware = reinterpret_cast<DPI_AWARENESS_CONTEXT>(static_cast<INT_PTR>(0x6010));

// A primary display of 1920 × 1080 at 125 %: a thread that is not per-monitor aware is
// told the size scaled down, 1536 × 864. The displays can be rearranged so that another
// one, of 2560 × 1440 (2048 × 1152 scaled), is primary. Every call goes into the journal.
struct FakeSystem {
  bool knowsV2 = true;
  bool knowsV1 = true;
  DPI_AWARENESS_CONTEXT current = kUnaware;
  // 1 or 2: which display is primary.
  int primary = 1;
  std::vector<std::string> journal;
};

FakeSystem* fake = nullptr;

std::string Name(DPI_AWARENESS_CONTEXT context) {
  if (context == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) return "per-monitor v2";
  if (context == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) return "per-monitor";
  if (context == kUnaware) return "unaware";
  return "other";
}

DPI_AWARENESS_CONTEXT WINAPI FakeSetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT wanted) {
  fake->journal.push_back("set " + Name(wanted));
  if ((wanted == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 && !fake->knowsV2) ||
      (wanted == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE && !fake->knowsV1)) {
    return nullptr;
  }
  const DPI_AWARENESS_CONTEXT previous = fake->current;
  fake->current = wanted;
  return previous;
}

bool Physical() {
  return fake->current == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 ||
         fake->current == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
}

// The size of display 1 or 2 as the thread is told it.
SIZE DisplaySize(int display) {
  if (display == 1) {
    return Physical() ? SIZE{1920, 1080} : SIZE{1536, 864};
  }
  return Physical() ? SIZE{2560, 1440} : SIZE{2048, 1152};
}

int WINAPI FakeGetSystemMetrics(int index) {
  const SIZE primary = DisplaySize(fake->primary);
  switch (index) {
    case SM_CXSCREEN: fake->journal.push_back("width as " + Name(fake->current)); return primary.cx;
    case SM_CYSCREEN: fake->journal.push_back("height as " + Name(fake->current)); return primary.cy;
    default: fake->journal.push_back("metric " + std::to_string(index)); return 0;
  }
}

// Display handles are their numbers.
HMONITOR WINAPI FakeMonitorFromPoint(POINT point, DWORD flags) {
  fake->journal.push_back("primary display");
  if (point.x != 0 || point.y != 0 || flags != MONITOR_DEFAULTTOPRIMARY) {
    return nullptr;
  }
  return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(fake->primary));
}

BOOL WINAPI FakeGetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
  const auto display = static_cast<int>(reinterpret_cast<INT_PTR>(monitor));
  fake->journal.push_back("display " + std::to_string(display) + " as " + Name(fake->current));
  if (info->cbSize != sizeof(MONITORINFO) || (display != 1 && display != 2)) {
    return FALSE;
  }
  // The primary display starts at 0, 0; the other one stands to its left.
  const SIZE size = DisplaySize(display);
  const LONG left = display == fake->primary ? 0 : -size.cx;
  info->rcMonitor = RECT{left, 0, left + size.cx, size.cy};
  info->rcWork = info->rcMonitor;
  info->dwFlags = display == fake->primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

// One kind of system: whether it has the switch and which versions it knows; what a
// question sets, how the size is then asked and what puts the thread back.
struct QueryCase {
  const char* name;
  bool hasSwitch;
  bool knowsV2;
  bool knowsV1;
  std::int32_t width;
  std::int32_t height;
  std::vector<std::string> switchOn;
  // The awareness that the size is asked as.
  std::string askedAs;
  std::vector<std::string> switchBack;
};

void PrintTo(const QueryCase& param, std::ostream* out) { *out << param.name; }

// The journal of one question alone.
std::vector<std::string> JournalAlone(const QueryCase& system) {
  std::vector<std::string> journal = system.switchOn;
  journal.push_back("width as " + system.askedAs);
  journal.push_back("height as " + system.askedAs);
  journal.insert(journal.end(), system.switchBack.begin(), system.switchBack.end());
  return journal;
}

class ScreenQueryTest : public ::testing::TestWithParam<QueryCase> {
 protected:
  void SetUp() override {
    fake = &system_;
    system_.knowsV2 = GetParam().knowsV2;
    system_.knowsV1 = GetParam().knowsV1;
    functions_.getSystemMetrics = FakeGetSystemMetrics;
    functions_.monitorFromPoint = FakeMonitorFromPoint;
    functions_.getMonitorInfo = FakeGetMonitorInfo;
    if (GetParam().hasSwitch) {
      functions_.setThreadDpiAwarenessContext = FakeSetThreadDpiAwarenessContext;
    }
  }
  void TearDown() override { fake = nullptr; }

  void ExpectTheSize(const ScreenSize& size) const {
    EXPECT_EQ(size.width, GetParam().width);
    EXPECT_EQ(size.height, GetParam().height);
  }

  FakeSystem system_;
  ScreenMetricsFunctions functions_;
};

TEST_P(ScreenQueryTest, AsksPerMonitorAwareWhereItCanAndPutsTheThreadBack) {
  ExpectTheSize(PhysicalScreenSize(functions_));
  EXPECT_EQ(system_.journal, JournalAlone(GetParam()));
  EXPECT_EQ(system_.current, kUnaware);
}

// The path that the program takes: the Windows user services, given the fake system.
TEST_P(ScreenQueryTest, TheServicesAskTheSameWay) {
  const std::unique_ptr<UserServices> services = MakeWin32UserServices(functions_);
  for (int question = 1; question <= 2; ++question) {
    system_.journal.clear();
    ExpectTheSize(services->GetScreenSize());
    EXPECT_EQ(system_.journal, JournalAlone(GetParam())) << "question " << question;
    EXPECT_EQ(system_.current, kUnaware);
  }
}

TEST_P(ScreenQueryTest, AHoldSwitchesOnceAndAsksTheSameAwarenessForEveryQuestion) {
  const std::unique_ptr<UserServices> services = MakeWin32UserServices(functions_);
  {
    const ScreenQueryScope held = services->HoldScreenQueries();
    ExpectTheSize(services->GetScreenSize());
    {
      // A hold inside a hold changes nothing.
      const ScreenQueryScope inner = services->HoldScreenQueries();
      ExpectTheSize(services->GetScreenSize());
    }
    ExpectTheSize(services->GetScreenSize());
  }
  const std::string asked = "display 1 as " + GetParam().askedAs;
  std::vector<std::string> expected = GetParam().switchOn;
  expected.insert(expected.end(), {"primary display", asked, asked, asked});
  expected.insert(expected.end(), GetParam().switchBack.begin(), GetParam().switchBack.end());
  EXPECT_EQ(system_.journal, expected);
  EXPECT_EQ(system_.current, kUnaware);

  // After the hold each question switches for itself again.
  system_.journal.clear();
  ExpectTheSize(services->GetScreenSize());
  EXPECT_EQ(system_.journal, JournalAlone(GetParam()));
}

TEST_P(ScreenQueryTest, AHoldFollowsTheDisplaysWhenTheyAreRearranged) {
  const std::unique_ptr<UserServices> services = MakeWin32UserServices(functions_);
  const ScreenQueryScope held = services->HoldScreenQueries();
  ExpectTheSize(services->GetScreenSize());
  system_.primary = 2;
  system_.journal.clear();
  const ScreenSize rearranged = services->GetScreenSize();
  const ScreenSize again = services->GetScreenSize();

  // Display 2 is told scaled as display 1 is, by the factor 4 / 5.
  const std::int32_t width = GetParam().width == 1920 ? 2560 : 2048;
  const std::int32_t height = GetParam().width == 1920 ? 1440 : 1152;
  EXPECT_EQ(rearranged.width, width);
  EXPECT_EQ(rearranged.height, height);
  EXPECT_EQ(again.width, width);
  EXPECT_EQ(again.height, height);
  const std::string as = " as " + GetParam().askedAs;
  const std::vector<std::string> expected = {"display 1" + as, "width" + as, "height" + as, "primary display",
                                             "display 2" + as};
  EXPECT_EQ(system_.journal, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ScreenQueryTest,
    ::testing::Values(
        // Windows 10 version 1703 on.
        QueryCase{
            "PerMonitorV2", true, true, true, 1920, 1080, {"set per-monitor v2"}, "per-monitor v2", {"set unaware"}},
        // Windows 10 version 1607: the second version is refused.
        QueryCase{"PerMonitorV1",
                  true,
                  false,
                  true,
                  1920,
                  1080,
                  {"set per-monitor v2", "set per-monitor"},
                  "per-monitor",
                  {"set unaware"}},
        // A switch that takes neither: the size as the thread stands, nothing to put back.
        QueryCase{
            "SwitchRefuses", true, false, false, 1536, 864, {"set per-monitor v2", "set per-monitor"}, "unaware", {}},
        // Older systems have no switch: they answer as they do.
        QueryCase{"NoSwitch", false, true, true, 1536, 864, {}, "unaware", {}}),
    [](const ::testing::TestParamInfo<QueryCase>& param) { return std::string(param.param.name); });

// ---- The system's own functions (Wine does not scale: physical and scaled agree) ----

using GetThreadDpiAwarenessContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)();
using GetAwarenessFromDpiAwarenessContextFunction = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);

// The awareness of the thread each time the size was asked for, as the system tells it.
std::vector<DPI_AWARENESS> awarenessWhenAsked;

int WINAPI SystemMetricsNotingAwareness(int index) {
  const auto getContext =
      LoadedModuleFunction<GetThreadDpiAwarenessContextFunction>(L"user32.dll", "GetThreadDpiAwarenessContext");
  const auto getAwareness = LoadedModuleFunction<GetAwarenessFromDpiAwarenessContextFunction>(
      L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
  awarenessWhenAsked.push_back(getAwareness(getContext()));
  return ::GetSystemMetrics(index);
}

TEST(SystemScreenMetrics, TheSystemsOwnFunctionsAskPerMonitorAwareAndPutTheThreadBack) {
  const ScreenMetricsFunctions system = SystemScreenMetricsFunctions();
  ASSERT_EQ(system.getSystemMetrics, &::GetSystemMetrics);
  const auto getContext =
      LoadedModuleFunction<GetThreadDpiAwarenessContextFunction>(L"user32.dll", "GetThreadDpiAwarenessContext");
  const auto getAwareness = LoadedModuleFunction<GetAwarenessFromDpiAwarenessContextFunction>(
      L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
  if (system.setThreadDpiAwarenessContext == nullptr) {
    // A system without the switch: the size is what it reports.
    EXPECT_EQ(PhysicalScreenSize(system).width, ::GetSystemMetrics(SM_CXSCREEN));
    GTEST_SKIP() << "this system has no SetThreadDpiAwarenessContext";
  }
  ASSERT_NE(getContext, nullptr);
  ASSERT_NE(getAwareness, nullptr);
  // The thread as the program's own runs: not DPI-aware, whatever this test program was
  // started as (Wine reports it per-monitor aware).
  const ThreadDpiAwareness unaware(system.setThreadDpiAwarenessContext, DPI_AWARENESS_CONTEXT_UNAWARE);
  const DPI_AWARENESS before = getAwareness(getContext());
  ASSERT_EQ(before, DPI_AWARENESS_UNAWARE);

  awarenessWhenAsked.clear();
  ScreenMetricsFunctions noting = system;
  noting.getSystemMetrics = SystemMetricsNotingAwareness;
  const ScreenSize size = PhysicalScreenSize(noting);

  const std::vector<DPI_AWARENESS> expected = {DPI_AWARENESS_PER_MONITOR_AWARE, DPI_AWARENESS_PER_MONITOR_AWARE};
  EXPECT_EQ(awarenessWhenAsked, expected);
  EXPECT_EQ(getAwareness(getContext()), before);
  EXPECT_EQ(size.width, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(size.height, ::GetSystemMetrics(SM_CYSCREEN));
}

TEST(SystemScreenMetrics, TheSystemsOwnFunctionsGiveTheSameSizeInAHold) {
  const std::unique_ptr<UserServices> services = MakeWin32UserServices(SystemScreenMetricsFunctions());
  const ScreenSize alone = services->GetScreenSize();
  const ScreenQueryScope held = services->HoldScreenQueries();
  for (int question = 1; question <= 2; ++question) {
    const ScreenSize inHold = services->GetScreenSize();
    EXPECT_EQ(inHold.width, alone.width) << "question " << question;
    EXPECT_EQ(inHold.height, alone.height) << "question " << question;
  }
  EXPECT_GT(alone.width, 0);
  EXPECT_GT(alone.height, 0);
}

}  // namespace

}  // namespace pelmora
