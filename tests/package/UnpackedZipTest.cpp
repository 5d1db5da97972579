// The unpacked release zip as a user meets it: its pelmora.exe started where it stands,
// in a folder whose name the system code page may not spell, from another current folder. It ends with exit code 0 on
// its exit button, writing nothing; beside the stand-in desktop, a save into slot 1 through the window lands in the
// Data folder beside the executable, not in the current folder.
//
//   unpacked_zip_test FOLDER    (the unpacked zip's folder, a Unix or a Windows path)

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/EndToEnd.h"
#include "package/UnpackedFolder.h"

namespace e2e {
namespace {

// The folder the zip was unpacked into, from the command line.
std::wstring unpackedFolder;

std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// Needs no stand-in, so it runs where Explorer holds the desktop too: started where it
// stands from another current folder, the program lists the empty slots and ends with exit
// code 0 on its exit button, having written nothing anywhere.
TEST(UnpackedZip, StartsInPlaceFromAnotherFolderAndEndsWithZero) {
  const std::wstring executable = unpackedFolder + L"\\pelmora.exe";
  const std::wstring dataFolder = unpackedFolder + L"\\Data";
  ASSERT_TRUE(FileExists(executable)) << "the zip's top folder holds pelmora.exe";
  ASSERT_FALSE(FileExists(dataFolder)) << "a fresh unpack has no Data folder yet";

  const TemporaryFolder elsewhere;
  {
    PelmoraProcess pelmora(PelmoraProcess::InPlace{executable, elsewhere.Path()});
    EXPECT_EQ(pelmora.SelectedRow(), 1) << "slot 1 is selected at the start";
    EXPECT_EQ(pelmora.CellText(1, 1), kNone) << "no slot is in use yet";
    ExpectEndsWithZeroOnItsExitButton(pelmora);
  }
  EXPECT_FALSE(FileExists(dataFolder)) << "starting and ending make no Data folder";
  EXPECT_FALSE(FileExists(elsewhere.File(L"Data"))) << "nothing goes to the current folder";
}

TEST(UnpackedZip, SavesIntoTheDataFolderBesideItsExecutableAndEndsWithZero) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  const std::wstring executable = unpackedFolder + L"\\pelmora.exe";
  const std::wstring dataFolder = unpackedFolder + L"\\Data";
  ASSERT_TRUE(FileExists(executable)) << "the unpacked zip's folder holds pelmora.exe";
  ASSERT_FALSE(FileExists(dataFolder)) << "a fresh unpack has no Data folder yet";

  const std::vector<DesktopIcon> icons = UnpackedZipIcons();
  StandInDesktop desktop(StandInOptions::Icons(icons));
  // Started from another folder, so that a Data folder made in the current folder shows.
  const TemporaryFolder elsewhere;
  {
    PelmoraProcess pelmora(PelmoraProcess::InPlace{executable, elsewhere.Path()});
    ASSERT_EQ(pelmora.SelectedRow(), 1) << "slot 1 is selected at the start";
    EXPECT_EQ(pelmora.CellText(1, 1), kNone);

    const std::vector<ShownMessage> shown = pelmora.Press(pelmora.SaveButton());
    for (const ShownMessage& message : shown) {
      ADD_FAILURE() << "message box: " << test_support::ToUtf8(message.caption) << ": "
                    << test_support::ToUtf8(message.text);
    }

    const std::wstring slotFile = dataFolder + L"\\zt001.ztd";
    ASSERT_TRUE(FileExists(slotFile)) << "slot 1's file is in the Data folder beside the executable";
    const std::string bytes = ReadFileBytes(slotFile);
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("ZTDATA\0z", 8));
    EXPECT_EQ(WordAt(bytes, 22), icons.size()) << "every icon is in the slot";
    const std::optional<std::string> spelled = SpelledInSystemCodePage(L"\u30bd\u30d5\u30c8");
    if (spelled) {
      EXPECT_NE(bytes.find(*spelled), std::string::npos) << "the label ソフト in the system code page";
    } else {
      // The system's code page cannot spell it: the slot also holds every label in UTF-16.
      EXPECT_NE(bytes.find(std::string("ZTUTF16\0", 8)), std::string::npos) << "the UTF-16 labels follow the records";
      EXPECT_NE(bytes.find(std::string("\xbd\x30\xd5\x30\xc8\x30", 6)), std::string::npos)
          << "the label ソフト in UTF-16";
    }
    EXPECT_NE(pelmora.CellText(1, 1), kNone) << "the listing shows the new slot";
    EXPECT_FALSE(FileExists(elsewhere.File(L"Data"))) << "nothing goes to the current folder";

    ExpectEndsWithZeroOnItsExitButton(pelmora);
  }
}

}  // namespace
}  // namespace e2e

int main() { return e2e::RunTestsOnUnpackedFolder("unpacked_zip_test", e2e::unpackedFolder); }
