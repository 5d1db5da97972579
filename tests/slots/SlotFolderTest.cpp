#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SlotTestSupport.h"
#include "fakes/ExpectedTexts.h"
#include "platform/Services.h"
#include "slots/SlotFile.h"
#include "slots/SlotFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pelmora {

namespace {

// root followed by folders of 120 "a" each until the path is longer than 300 characters.
std::u16string DeepFolderUnder(const std::u16string& root) {
  std::u16string path = root;
  while (path.size() <= 300) {
    path += u"\\" + std::u16string(120, u'a');
  }
  return path;
}

// A path the program builds, as a file system path: the native services take a backslash
// for a separator too.
std::filesystem::path OnDisk(std::u16string path) {
#ifndef _WIN32
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
#endif
  return path;
}

}  // namespace

TEST(DataFolderFor, KeepsTheFolderTheWayExtractFileDirDoes) {
  struct Case {
    std::u16string exePath;
    std::u16string expected;
  };
  const std::u16string deep = DeepFolderUnder(u"C:");
  const Case cases[] = {
      {u"D:\\Apps\\tool.exe", u"D:\\Apps\\Data"},
      // The root keeps its backslash, and "\Data" follows it.
      {u"E:\\tool.exe", u"E:\\\\Data"},
      {u"E:tool.exe", u"E:\\Data"},
      {u"\\\\server\\share\\tool.exe", u"\\\\server\\share\\Data"},
      {u"\\tool.exe", u"\\\\Data"},
      {u"tool.exe", u"\\Data"},
      {u"\\\\?\\C:\\Apps\\tool.exe", u"\\\\?\\C:\\Apps\\Data"},
      // "ソ" and "表" end in the byte 0x5C in code page 932; in UTF-16 only a backslash is one.
      {u"C:\\\u30BD\u30D5\u30C8 \u8868\u793A\\tool.exe", u"C:\\\u30BD\u30D5\u30C8 \u8868\u793A\\Data"},
      // Names that neither code page 932 nor 1252 can spell: Hangul, an emoji (two units).
      {u"C:\\Users\\\uD55C\uAE00 \uD3F4\uB354\\Pelmora\\tool.exe",
       u"C:\\Users\\\uD55C\uAE00 \uD3F4\uB354\\Pelmora\\Data"},
      {u"C:\\Zo\u00EB\\\U0001F600\\tool.exe", u"C:\\Zo\u00EB\\\U0001F600\\Data"},
      {deep + u"\\tool.exe", deep + u"\\Data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataFolderFor(c.exePath), c.expected) << ::testing::PrintToString(c.exePath);
  }
}

TEST(SlotFileName, AlwaysHasThreeDigits) {
  EXPECT_EQ(SlotFileName(1), u"\\zt001.ztd");
  EXPECT_EQ(SlotFileName(42), u"\\zt042.ztd");
  EXPECT_EQ(SlotFileName(100), u"\\zt100.ztd");

  const DataFolder folder{PlatformFileServices(), u"D:\\Apps\\Data"};
  EXPECT_EQ(SlotFilePath(folder, 0), u"D:\\Apps\\Data\\zt001.ztd");
  EXPECT_EQ(SlotFilePath(folder, 99), u"D:\\Apps\\Data\\zt100.ztd");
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
  DataFolderPath = RootText() + u"\\missing\\Data";
  EXPECT_FALSE(EnsureDataFolder(Slots()));
  EXPECT_FALSE(std::filesystem::exists(Root() / "missing"));
  EXPECT_TRUE(user_.messages.empty());
}

// The executable stands in a folder whose name no 8-bit code page spells whole, or whose
// path is longer than 260 characters: the folder is made, and the slot is written, listed
// and read back.
TEST_F(SlotFolderTest, SavesListsAndReadsInAFolderOfAnyNameAndLength) {
  struct Case {
    const char* what;
    std::u16string exeFolder;
  };
  const Case cases[] = {
      {"Japanese, Hangul, an accented letter and an emoji",
       RootText() + u"\\\u30BD\u30D5\u30C8 \u8868\u793A \uD55C\uAE00 Zo\u00EB \U0001F600"},
      {"a path longer than 260 characters", DeepFolderUnder(RootText())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(std::filesystem::create_directories(OnDisk(c.exeFolder)));
    DataFolderPath = DataFolderFor(c.exeFolder + u"\\tool.exe");
    EXPECT_EQ(DataFolderPath, c.exeFolder + u"\\Data");

    layout_ = Layout({Entry(std::string("Trash\0", 6), 4, 5)});
    const IconLayout saved = layout_;
    const SlotWrite written = Write(0);
    EXPECT_TRUE(written.dataFolderThere);
    EXPECT_TRUE(written.written);
    ClearLayout(layout_);
    EXPECT_TRUE(std::filesystem::is_regular_file(OnDisk(c.exeFolder) / "Data" / "zt001.ztd"));

    RefreshSlotList(Slots(), grid_);
    EXPECT_EQ(grid_.Cell(2, 1), "1024\u00D7 768");
    EXPECT_NE(grid_.Cell(1, 1), expected::kNone);
    EXPECT_EQ(grid_.Cell(1, 2), expected::kNone);

    EXPECT_EQ(Read(0), SlotRead::Read);
    ExpectSameLayout(layout_, saved);
    ClearLayout(layout_);
    EXPECT_TRUE(user_.messages.empty());
  }
}

#ifdef _WIN32

TEST_F(SlotFolderTest, EnsureDataFolderPassesOverAHiddenFile) {
  // A hidden or system file named Data does not count as the folder; making the folder
  // then fails because the name is taken.
  const std::wstring dataFolder = DataFolderOnDisk().wstring();
  for (DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    WriteBytes(DataFolderOnDisk(), TextBytes("hidden"));
    ASSERT_TRUE(::SetFileAttributesW(dataFolder.c_str(), attribute));
    EXPECT_EQ(EnsureDataFolder(Slots()), 0) << attribute;
    ASSERT_TRUE(::SetFileAttributesW(dataFolder.c_str(), FILE_ATTRIBUTE_NORMAL));
    std::filesystem::remove(DataFolderOnDisk());
  }
}

#endif

}  // namespace pelmora
