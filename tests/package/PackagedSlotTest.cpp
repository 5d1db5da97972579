// A package manager's install of the program, as a user meets it on a Windows runner's
// throw-away desktop: the installed pelmora.exe started where the package manager put
// it, a save into slot 7 through its window before an upgrade, and after the upgrade the
// slot listed and loaded by the new program, with no message box either time. The slot is
// left in place: what the package manager keeps of it is the point.
//
//   GTEST_FILTER=PackagedProgram.Saves* packaged_slot_test FOLDER
//   GTEST_FILTER=PackagedProgram.Lists* packaged_slot_test FOLDER
//
// FOLDER holds the installed pelmora.exe (a Unix or a Windows path). Only where the
// environment variable PELMORA_THROWAWAY_DESKTOP=1 says the desktop is a throw-away one,
// since the load moves the desktop's icons; it skips elsewhere, saying why.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/EndToEnd.h"
#include "package/UnpackedFolder.h"

namespace e2e {
namespace {

std::wstring installedFolder;
constexpr int kSlot = 7;

bool ThrowAwayDesktop() {
  const char* flag = std::getenv("PELMORA_THROWAWAY_DESKTOP");
  return flag != nullptr && std::string(flag) == "1";
}

void ExpectNoMessage(const std::vector<ShownMessage>& shown, const char* command) {
  for (const ShownMessage& message : shown) {
    ADD_FAILURE() << command << " showed a message box: " << test_support::ToUtf8(message.caption) << ": "
                  << test_support::ToUtf8(message.text);
  }
}

TEST(PackagedProgram, SavesASlotThroughItsWindow) {
  if (!ThrowAwayDesktop()) GTEST_SKIP() << "runs only where PELMORA_THROWAWAY_DESKTOP=1 (a runner's desktop)";
  const TemporaryFolder elsewhere;
  PelmoraProcess pelmora(PelmoraProcess::InPlace{installedFolder + L"\\pelmora.exe", elsewhere.Path()});
  pelmora.SelectRowByKeyboard(kSlot);
  ASSERT_EQ(pelmora.SelectedRow(), kSlot);
  ExpectNoMessage(pelmora.Press(pelmora.SaveButton()), "the save");
  EXPECT_TRUE(FileExists(installedFolder + L"\\Data\\zt007.ztd")) << "the save wrote into the Data folder beside it";
  EXPECT_NE(pelmora.CellText(1, kSlot), kNone) << "the listing shows the saved slot";
  ExpectEndsWithZeroOnItsExitButton(pelmora);
}

TEST(PackagedProgram, ListsAndLoadsTheSlotSavedBeforeTheUpgrade) {
  if (!ThrowAwayDesktop()) GTEST_SKIP() << "runs only where PELMORA_THROWAWAY_DESKTOP=1 (a runner's desktop)";
  ASSERT_TRUE(FileExists(installedFolder + L"\\Data\\zt007.ztd")) << "the slot saved before the upgrade is there";
  const TemporaryFolder elsewhere;
  PelmoraProcess pelmora(PelmoraProcess::InPlace{installedFolder + L"\\pelmora.exe", elsewhere.Path()});
  EXPECT_NE(pelmora.CellText(1, kSlot), kNone) << "the new program lists the slot";
  pelmora.SelectRowByKeyboard(kSlot);
  ASSERT_EQ(pelmora.SelectedRow(), kSlot);
  ExpectNoMessage(pelmora.Press(pelmora.LoadButton()), "the load");
  ExpectEndsWithZeroOnItsExitButton(pelmora);
}

}  // namespace
}  // namespace e2e

int main() { return e2e::RunTestsOnUnpackedFolder("packaged_slot_test", e2e::installedFolder); }
