// The wait for a desktop that scripts/windows-side.sh makes before its first step on
// Windows (desktop_ready), against the stand-in desktop: up only with the "Progman" window,
// the list view under it and the folder view whose window holds that list view; otherwise
// it gives up after its time and says so in its exit code.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/StandInDesktop.h"

namespace pelmora {

namespace {

using test_support::StandInDesktop;
using test_support::StandInOptions;

struct Case {
  const char* what;
  // No stand-in desktop at all when empty.
  std::optional<StandInOptions> desktop;
  DWORD exitCode;
};

TEST(DesktopReady, IsUpOnlyWithTheListViewAndTheFolderViewThatHoldsIt) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  const Case cases[] = {
      {"the whole desktop", StandInOptions::DefaultIcons(), 0},
      {"a desktop in a WorkerW", StandInOptions::DefaultIcons().WithWorkerWindow(), 0},
      {"no folder view", StandInOptions::DefaultIcons().WithoutFolderView(), 1},
      {"no view window under Progman", StandInOptions::DefaultIcons().WithoutDefView(), 1},
      {"no desktop", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<StandInDesktop> desktop;
    if (c.desktop) {
      desktop = std::make_unique<StandInDesktop>(*c.desktop);
    }
    EXPECT_EQ(test_support::RunProgram(test_support::WindowsPath(PELMORA_DESKTOP_READY_EXE), L"2"), c.exitCode)
        << c.what;
  }
}

}  // namespace

}  // namespace pelmora
