// The screen size in physical pixels: which question is asked on a system with the
// per-monitor switch, on one that knows only its first version, and on one without it,
// against a fake system whose display is scaled; then the system's own functions.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ScreenMetricsWin32.h"
#include "platform/Services.h"

namespace pelmora {

namespace {

// The thread's awareness before the question: what the program runs with.
const auto kUnaware = reinterpret_cast<DPI_AWARENESS_CONTEXT>(static_cast<INT_PTR>(0x6010));

// A primary display of 1920 × 1080 at 125 %: a thread that is not per-monitor aware is
// told the size scaled down, 1536 × 864. Every call goes into the journal.
struct FakeSystem {
  bool knowsV2 = true;
  bool knowsV1 = true;
  DPI_AWARENESS_CONTEXT current = kUnaware;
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

int WINAPI FakeGetSystemMetrics(int index) {
  const bool physical = fake->current == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 ||
                        fake->current == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
  switch (index) {
    case SM_CXSCREEN:
      fake->journal.push_back("width as " + Name(fake->current));
      return physical ? 1920 : 1536;
    case SM_CYSCREEN:
      fake->journal.push_back("height as " + Name(fake->current));
      return physical ? 1080 : 864;
    default:
      fake->journal.push_back("metric " + std::to_string(index));
      return 0;
  }
}

struct QueryCase {
  const char* name;
  bool hasSwitch;
  bool knowsV2;
  bool knowsV1;
  std::int32_t width;
  std::int32_t height;
  std::vector<std::string> journal;
};

void PrintTo(const QueryCase& param, std::ostream* out) { *out << param.name; }

class ScreenQueryTest : public ::testing::TestWithParam<QueryCase> {
 protected:
  void SetUp() override { fake = &system_; }
  void TearDown() override { fake = nullptr; }
  FakeSystem system_;
};

TEST_P(ScreenQueryTest, AsksPerMonitorAwareWhereItCanAndPutsTheThreadBack) {
  system_.knowsV2 = GetParam().knowsV2;
  system_.knowsV1 = GetParam().knowsV1;
  ScreenMetricsFunctions functions;
  functions.getSystemMetrics = FakeGetSystemMetrics;
  if (GetParam().hasSwitch) {
    functions.setThreadDpiAwarenessContext = FakeSetThreadDpiAwarenessContext;
  }

  const ScreenSize size = PhysicalScreenSize(functions);

  EXPECT_EQ(size.width, GetParam().width);
  EXPECT_EQ(size.height, GetParam().height);
  EXPECT_EQ(system_.journal, GetParam().journal);
  EXPECT_EQ(system_.current, kUnaware);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ScreenQueryTest,
    ::testing::Values(
        // Windows 10 version 1703 on.
        QueryCase{"PerMonitorV2", true, true, true, 1920, 1080,
                  {"set per-monitor v2", "width as per-monitor v2", "height as per-monitor v2", "set unaware"}},
        // Windows 10 version 1607: the second version is refused.
        QueryCase{"PerMonitorV1", true, false, true, 1920, 1080,
                  {"set per-monitor v2", "set per-monitor", "width as per-monitor", "height as per-monitor",
                   "set unaware"}},
        // A switch that takes neither: the size as the thread stands, nothing to put back.
        QueryCase{"SwitchRefuses", true, false, false, 1536, 864,
                  {"set per-monitor v2", "set per-monitor", "width as unaware", "height as unaware"}},
        // Older systems have no switch: they answer as they do.
        QueryCase{"NoSwitch", false, true, true, 1536, 864, {"width as unaware", "height as unaware"}}),
    [](const ::testing::TestParamInfo<QueryCase>& param) { return std::string(param.param.name); });

// ---- The system's own functions (Wine does not scale: physical and scaled agree) ----

using GetThreadDpiAwarenessContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)();
using GetAwarenessFromDpiAwarenessContextFunction = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);

template <typename Function>
Function User32Function(const char* name) {
  const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The awareness of the thread each time the size was asked for, as the system tells it.
std::vector<DPI_AWARENESS> awarenessWhenAsked;

int WINAPI SystemMetricsNotingAwareness(int index) {
  const auto getContext = User32Function<GetThreadDpiAwarenessContextFunction>("GetThreadDpiAwarenessContext");
  const auto getAwareness =
      User32Function<GetAwarenessFromDpiAwarenessContextFunction>("GetAwarenessFromDpiAwarenessContext");
  awarenessWhenAsked.push_back(getAwareness(getContext()));
  return ::GetSystemMetrics(index);
}

// The thread not DPI-aware while the object lives.
class UnawareThread {
 public:
  explicit UnawareThread(SetThreadDpiAwarenessContextFunction set)
      : set_(set), previous_(set(DPI_AWARENESS_CONTEXT_UNAWARE)) {}
  ~UnawareThread() {
    if (previous_ != nullptr) {
      set_(previous_);
    }
  }
  UnawareThread(const UnawareThread&) = delete;
  UnawareThread& operator=(const UnawareThread&) = delete;

 private:
  SetThreadDpiAwarenessContextFunction set_;
  DPI_AWARENESS_CONTEXT previous_;
};

TEST(SystemScreenMetrics, TheSystemsOwnFunctionsAskPerMonitorAwareAndPutTheThreadBack) {
  const ScreenMetricsFunctions system = SystemScreenMetricsFunctions();
  ASSERT_EQ(system.getSystemMetrics, &::GetSystemMetrics);
  const auto getContext = User32Function<GetThreadDpiAwarenessContextFunction>("GetThreadDpiAwarenessContext");
  const auto getAwareness =
      User32Function<GetAwarenessFromDpiAwarenessContextFunction>("GetAwarenessFromDpiAwarenessContext");
  if (system.setThreadDpiAwarenessContext == nullptr) {
    // A system without the switch: the size is what it reports.
    EXPECT_EQ(PhysicalScreenSize(system).width, ::GetSystemMetrics(SM_CXSCREEN));
    GTEST_SKIP() << "this system has no SetThreadDpiAwarenessContext";
  }
  ASSERT_NE(getContext, nullptr);
  ASSERT_NE(getAwareness, nullptr);
  // The thread as the program's own runs: not DPI-aware, whatever this test program was
  // started as (Wine reports it per-monitor aware).
  const UnawareThread unaware(system.setThreadDpiAwarenessContext);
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

TEST(SystemScreenMetrics, ThePlatformServicesGiveThePhysicalSize) {
  const ScreenSize physical = PhysicalScreenSize(SystemScreenMetricsFunctions());
  const ScreenSize served = PlatformUserServices().GetScreenSize();
  EXPECT_EQ(served.width, physical.width);
  EXPECT_EQ(served.height, physical.height);
  EXPECT_GT(served.width, 0);
  EXPECT_GT(served.height, 0);
}

}  // namespace

}  // namespace pelmora
