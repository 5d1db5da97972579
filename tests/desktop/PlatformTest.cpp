// The platform query, both search chains and the way to the list view in a program of
// their own, run under the Windows versions that Wine reports per executable: Windows 98
// (platform 1, on a system that can reserve memory in another process), Windows 3.1
// with Win32s (platform 0, unknown here) and Wine's default (NT family, platform 2).

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "fakes/ExpectedTexts.h"
#include "support/StandInDesktop.h"
#include "support/StandsAt.h"

namespace pelmora {

namespace {

using test_support::StandInDesktop;
using test_support::StandInOptions;

struct ProbeResult {
  int platform = -1;
  // Whether the platform is one the program knows: 1 or 0.
  int known = -1;
  std::uint64_t window = 0;
  long long count = -1;
  std::string positionWay;
  int positionUsable = -1;
  std::string labelWay;
  int labelUsable = -1;
  int moved = -1;
};

// Runs the probe under the given Windows version (empty: Wine's default).
ProbeResult RunProbe(const std::wstring& version, const std::wstring& moreArguments = L"") {
  const test_support::TemporaryFolder folder;
  const std::wstring output = folder.File(L"probe.txt");
  std::optional<test_support::WineVersionOverride> override;
  if (!version.empty()) {
    override.emplace(L"desktop_probe.exe", version);
  }
  const DWORD exitCode = test_support::RunProgram(test_support::WindowsPath(PELMORA_DESKTOP_PROBE_EXE),
                                                  L"\"" + output + L"\" " + moreArguments);
  EXPECT_EQ(exitCode, 0u);
  ProbeResult result;
  std::istringstream lines(test_support::ReadFileBytes(output));
  std::string key;
  while (lines >> key) {
    if (key == "platform") {
      lines >> result.platform >> result.known;
    } else if (key == "window") {
      lines >> result.window;
    } else if (key == "count") {
      lines >> result.count;
    } else if (key == "positionBuffer") {
      lines >> result.positionWay >> result.positionUsable;
    } else if (key == "labelBuffer") {
      lines >> result.labelWay >> result.labelUsable;
    } else if (key == "moved") {
      lines >> result.moved;
    }
  }
  return result;
}

std::uint64_t Handle(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

TEST(Platform, Windows98FindsProgmanByClassAndTitle) {
  // Wine told to be Windows 98 is still an NT system underneath, as a compatibility mode
  // of the 95 family on Windows NT is: its list view is reached through memory in the
  // shell's process (the mapping way itself: MappingWayTest.cpp).
  const StandInDesktop desktop(StandInOptions::DefaultIcons());
  const ProbeResult result = RunProbe(L"win98", L"--move 3 300 200");
  EXPECT_EQ(result.platform, 1);
  ASSERT_NE(desktop.ListView(), nullptr);
  EXPECT_EQ(result.window, Handle(desktop.ListView()));
  EXPECT_EQ(result.count, 10);
  EXPECT_EQ(result.positionWay, "process-memory");
  EXPECT_EQ(result.positionUsable, 1);
  EXPECT_EQ(result.labelWay, "process-memory");
  EXPECT_EQ(result.labelUsable, 1);
  EXPECT_EQ(result.moved, 1);
  const test_support::StandInDump dump = desktop.Dump();
  ASSERT_EQ(dump.moves.size(), 1u);
  EXPECT_EQ(dump.moves[0].index, 3);
  EXPECT_EQ(dump.moves[0].lParam, 0x00C8012Cu);
  EXPECT_TRUE(test_support::StandsAt(dump.items[3], 300, 200));
}

TEST(Platform, Windows98NeedsTheTitleAndOtherwiseEndsAtATopLevelListView) {
  {
    const StandInDesktop desktop(StandInOptions::DefaultIcons().WithTitle("Desktop"));
    const ProbeResult result = RunProbe(L"win98");
    EXPECT_EQ(result.platform, 1);
    EXPECT_EQ(result.window, 0u);
    EXPECT_EQ(result.count, 0);
  }
  {
    // The first search fails, the second finds no top-level view window, and the third
    // finds the top-level list view.
    const StandInDesktop desktop(StandInOptions::DefaultIcons().WithTitle("Desktop").WithTopLevelListView());
    const ProbeResult result = RunProbe(L"win98");
    ASSERT_NE(desktop.ListView(), nullptr);
    EXPECT_EQ(result.window, Handle(desktop.ListView()));
    EXPECT_EQ(result.count, 10);
  }
}

TEST(Platform, UnknownPlatformIsSaidAndFindsNothing) {
  const StandInDesktop desktop(StandInOptions::DefaultIcons());
  desktop.ResetLog();
  const ProbeResult result = RunProbe(L"win31", L"--move 0 5 5");
  EXPECT_EQ(result.platform, 0);
  // The locate says what it found; telling the user is the command's (end-to-end tests).
  EXPECT_EQ(result.known, 0);
  EXPECT_EQ(result.window, 0u);
  EXPECT_EQ(result.count, 0);
  // Not platform 1: the process-memory way, which no window cannot make.
  EXPECT_EQ(result.positionWay, "process-memory");
  EXPECT_EQ(result.positionUsable, 0);
  EXPECT_EQ(result.labelUsable, 0);
  EXPECT_EQ(result.moved, 0);
  const test_support::StandInDump dump = desktop.Dump();
  EXPECT_EQ(dump.received.getItemCount + dump.received.setItemPosition, 0);
}

TEST(Platform, NtFamilyIgnoresTheTitle) {
  const StandInDesktop desktop(StandInOptions::DefaultIcons().WithTitle("Desktop"));
  const ProbeResult result = RunProbe(L"");
  EXPECT_EQ(result.platform, 2);
  EXPECT_EQ(result.known, 1);
  EXPECT_EQ(result.window, Handle(desktop.ListView()));
  EXPECT_EQ(result.positionWay, "process-memory");
  EXPECT_EQ(result.positionUsable, 1);
}

}  // namespace

}  // namespace pelmora
