#include <gtest/gtest.h>

#include <fstream>
#include <ios>
#include <string>
#include <string_view>

#include "SlotTestSupport.h"
#include "fakes/CodePage932.h"
#include "fakes/ExpectedTexts.h"
#include "slots/SlotFile.h"
#include "platform/Services.h"
#include "slots/SlotFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pelmora {

namespace {

// Code page 932's lead bytes whatever the system's code page is: natively the platform's
// code page stands for 932, on Windows the system is asked about code page 932 by number.
const CodePage& CodePage932() {
#ifdef _WIN32
  static const LeadBytesOf codePage([](unsigned char byte) { return ::IsDBCSLeadByteEx(932, byte) != 0; });
  return codePage;
#else
  return PlatformCodePage();
#endif
}

}  // namespace

TEST(DataFolderFor, KeepsTheFolderTheWayExtractFileDirDoes) {
  struct Case {
    std::string exePath;
    std::string expected;
  };
  const Case cases[] = {
      {"D:\\Apps\\tool.exe", "D:\\Apps\\Data"},
      // The root keeps its backslash, and "\Data" follows it.
      {"E:\\tool.exe", "E:\\\\Data"},
      {"E:tool.exe", "E:\\Data"},
      {"\\\\server\\share\\tool.exe", "\\\\server\\share\\Data"},
      {"\\tool.exe", "\\\\Data"},
      {"tool.exe", "\\Data"},
      // "ソ" is 83 5C: its second byte is no separator.
      {"C:\\\x83\x5C\\tool.exe", "C:\\\x83\x5C\\Data"},
      {"C:\\\x83\x5C\x83\x74\x83\x67\\sub\\tool.exe", "C:\\\x83\x5C\x83\x74\x83\x67\\sub\\Data"},
      {"C:\\dir\\\x95\x5C\\tool.exe", "C:\\dir\\\x95\x5C\\Data"},  // "表"
      {"C:\\\x83\x5C", "C:\\\\Data"},
      // Half-width katakana are single bytes: 0xBF before a backslash is a character of its own.
      {"C:\\\xBF\\tool.exe", "C:\\\xBF\\Data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataFolderFor(c.exePath, CodePage932()), c.expected) << c.exePath;
  }
}

TEST(DataFolderFor, UsesTheLeadBytesOfTheCodePageItIsGiven) {
  // Without double-byte knowledge the 0x5C of "ソ" would end a folder name.
  const LeadBytesOf noLeadBytes([](unsigned char) { return false; });
  EXPECT_EQ(DataFolderFor("C:\\\x83\x5C\\tool.exe", noLeadBytes), "C:\\\x83\x5C\\\\Data");
  EXPECT_EQ(DataFolderFor("D:\\Apps\\tool.exe", noLeadBytes), "D:\\Apps\\Data");
}

// Code page 932's lead bytes written out, one row per high half-byte: "L" marks a lead
// byte. The native build stands for that code page, and so does Wine in the Japanese
// locale that the tests run it with.
constexpr std::string_view kCodePage932LeadBytes[16] = {
    "................", "................", "................", "................",  // 0x00-0x3F
    "................", "................", "................", "................",  // 0x40-0x7F
    ".LLLLLLLLLLLLLLL", "LLLLLLLLLLLLLLLL",                                          // 0x80-0x9F
    "................", "................", "................", "................",  // 0xA0-0xDF
    "LLLLLLLLLLLLLLLL", "LLLLLLLLLLLLL...",                                          // 0xE0-0xFF
};

TEST(PlatformCodePage, HasCodePage932sLeadBytes) {
#ifdef _WIN32
  if (::GetACP() != 932) {
    GTEST_SKIP() << "the system code page is " << ::GetACP() << ", not 932";
  }
#endif
  for (int byte = 0; byte < 256; ++byte) {
    const bool expected = kCodePage932LeadBytes[byte / 16][static_cast<std::size_t>(byte % 16)] == 'L';
    EXPECT_EQ(PlatformCodePage().IsLeadByte(static_cast<unsigned char>(byte)), expected) << std::hex << byte;
  }
}

TEST(SlotFileName, AlwaysHasThreeDigits) {
  EXPECT_EQ(SlotFileName(1), "\\zt001.ztd");
  EXPECT_EQ(SlotFileName(42), "\\zt042.ztd");
  EXPECT_EQ(SlotFileName(100), "\\zt100.ztd");

  const DataFolder folder{PlatformFileServices(), "D:\\Apps\\Data"};
  EXPECT_EQ(SlotFilePath(folder, 0), "D:\\Apps\\Data\\zt001.ztd");
  EXPECT_EQ(SlotFilePath(folder, 99), "D:\\Apps\\Data\\zt100.ztd");
}

TEST_F(SlotFolderTest, EnsureDataFolderMakesTheFolderOnce) {
  EXPECT_TRUE(EnsureDataFolder(Slots()));
  EXPECT_TRUE(std::filesystem::is_directory(DataFolderOnDisk()));
  EXPECT_TRUE(EnsureDataFolder(Slots()));
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(SlotFolderTest, EnsureDataFolderCountsAPlainFileAsTheFolder) {
  WriteBytes(DataFolderOnDisk(), TextBytes("not a folder"));
  EXPECT_TRUE(EnsureDataFolder(Slots()));
  EXPECT_TRUE(std::filesystem::is_regular_file(DataFolderOnDisk()));
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(SlotFolderTest, EnsureDataFolderSaysSoWhenItCannotMakeTheFolder) {
  // Only the last component is made: a missing parent makes it fail.
  DataFolderPath = RootText() + "\\missing\\Data";
  EXPECT_FALSE(EnsureDataFolder(Slots()));
  EXPECT_FALSE(std::filesystem::exists(Root() / "missing"));
  EXPECT_TRUE(user_.messages.empty());
}

#ifdef _WIN32

TEST(PlatformCodePage, TheWrittenOutTableIsWindowsOwnCodePage932) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool written = kCodePage932LeadBytes[byte / 16][static_cast<std::size_t>(byte % 16)] == 'L';
    EXPECT_EQ(::IsDBCSLeadByteEx(932, static_cast<BYTE>(byte)) != 0, written) << std::hex << byte;
  }
}

template <UINT codePage>
bool IsLeadByteOf(unsigned char byte) {
  return ::IsDBCSLeadByteEx(codePage, byte) != 0;
}

TEST(DataFolderFor, CutsByTheLeadBytesOfEachDoubleByteCodePage) {
  // B3 5C is one character in the Chinese and Korean code pages (許 in code page 950),
  // but in code page 932 B3 is a half-width katakana and 5C a separator of its own.
  const std::string exePath = "C:\\\xB3\x5C\\tool.exe";
  struct Case {
    const char* name;
    bool (*isLeadByte)(unsigned char);
    std::string expected;
  };
  const Case cases[] = {
      {"932", IsLeadByteOf<932>, "C:\\\xB3\\\\\\Data"},
      {"936", IsLeadByteOf<936>, "C:\\\xB3\x5C\\Data"},
      {"949", IsLeadByteOf<949>, "C:\\\xB3\x5C\\Data"},
      {"950", IsLeadByteOf<950>, "C:\\\xB3\x5C\\Data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataFolderFor(exePath, LeadBytesOf(c.isLeadByte)), c.expected) << "code page " << c.name;
  }
}

TEST_F(SlotFolderTest, EnsureDataFolderPassesOverAHiddenFile) {
  // A hidden or system file named Data does not count as the folder; making the folder
  // then fails because the name is taken.
  for (DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    WriteBytes(DataFolderOnDisk(), TextBytes("hidden"));
    ASSERT_TRUE(::SetFileAttributesA(DataFolderPath.c_str(), attribute));
    EXPECT_EQ(EnsureDataFolder(Slots()), 0) << attribute;
    ASSERT_TRUE(::SetFileAttributesA(DataFolderPath.c_str(), FILE_ATTRIBUTE_NORMAL));
    std::filesystem::remove(DataFolderOnDisk());
  }
}

TEST_F(SlotFolderTest, WorksInAFolderWhoseNameHasA5CSecondByte) {
  PELMORA_SKIP_UNLESS_CODE_PAGE_932();
  // The executable stands in a folder named "ソ" (83 5C); every path passes through the
  // 8-bit functions as it stands.
  const std::string exeFolder = RootText() + "\\\x83\x5C";
  ASSERT_TRUE(files_.MakeFolder(exeFolder));
  DataFolderPath = DataFolderFor(exeFolder + "\\tool.exe", PlatformCodePage());
  EXPECT_EQ(DataFolderPath, exeFolder + "\\Data");

  layout_ = Layout({Entry(std::string("\x83\x5C\x83\x74\x83\x67\0", 7), 4, 5)});
  const IconLayout saved = layout_;
  Write(0);
  ClearLayout(layout_);
  EXPECT_TRUE(std::filesystem::is_regular_file(Root() / L"\u30BD" / "Data" / "zt001.ztd"));

  RefreshSlotList(Slots(), grid_);
  EXPECT_EQ(grid_.Cell(2, 1), "1024× 768");
  EXPECT_EQ(grid_.Cell(1, 2), expected::kNone);

  Read(0);
  ExpectSameLayout(layout_, saved);
  EXPECT_TRUE(user_.messages.empty());
}

#endif

}  // namespace pelmora
