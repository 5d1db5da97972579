// A new version unpacked over an old one, as the readme tells users to upgrade: the slot
// that the old version's program saved (unpacked_zip_test, slot 1) must still be in the
// Data folder, listed by the new program and loadable by it. Run on the folder after the
// next version's zip was unpacked over it; the stand-in desktop holds the icons that
// unpacked_zip_test saved, each elsewhere, and the load must put each back.
//
//   upgrade_test FOLDER    (the folder the zips were unpacked into, a Unix or a Windows path)

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/EndToEnd.h"
#include "package/UnpackedFolder.h"
#include "support/StandsAt.h"

namespace e2e {
namespace {

std::wstring unpackedFolder;

TEST(Upgrade, TheOldVersionsSlotIsListedAndLoadsAfterTheNewZipWasUnpackedOverIt) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  const std::wstring executable = unpackedFolder + L"\\pelmora.exe";
  ASSERT_TRUE(FileExists(unpackedFolder + L"\\Data\\zt001.ztd")) << "the old version's slot 1 is still there";

  // The icons that the old version saved, each now somewhere else.
  std::vector<DesktopIcon> icons = UnpackedZipIcons();
  for (std::size_t i = 0; i < icons.size(); ++i) {
    icons[i].x = 500 + 60 * static_cast<std::int32_t>(i);
    icons[i].y = 400;
  }
  StandInDesktop desktop(StandInOptions::Icons(icons));
  const TemporaryFolder elsewhere;
  {
    PelmoraProcess pelmora(PelmoraProcess::InPlace{executable, elsewhere.Path()});
    ASSERT_EQ(pelmora.SelectedRow(), 1);
    EXPECT_NE(pelmora.CellText(1, 1), kNone) << "the new program lists the old version's slot";
    EXPECT_EQ(pelmora.CellText(1, 2), kNone);

    const std::vector<ShownMessage> shown = pelmora.Press(pelmora.LoadButton());
    for (const ShownMessage& message : shown) {
      ADD_FAILURE() << "message box: " << test_support::ToUtf8(message.caption) << ": "
                    << test_support::ToUtf8(message.text);
    }
    const StandInDump loaded = desktop.Dump();
    ASSERT_EQ(loaded.items.size(), UnpackedZipIcons().size());
    for (std::size_t i = 0; i < loaded.items.size(); ++i) {
      SCOPED_TRACE(loaded.items[i].utf8);
      EXPECT_TRUE(test_support::StandsAt(loaded.items[i], UnpackedZipIcons()[i].x, UnpackedZipIcons()[i].y));
    }
    ExpectEndsWithZeroOnItsExitButton(pelmora);
  }
}

}  // namespace
}  // namespace e2e

int main() { return e2e::RunTestsOnUnpackedFolder("upgrade_test", e2e::unpackedFolder); }
