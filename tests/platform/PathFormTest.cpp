#include <gtest/gtest.h>

#include <string>

#include "platform/PathForm.h"

#ifdef _WIN32
#include "platform/FilePathWin32.h"
#include "platform/Utf16Win32.h"
#endif

namespace pelmora {

namespace {

TEST(ExtendedLengthForm, PutsDrivePathsAndSharesIntoTheFormOfAnyLength) {
  struct Case {
    std::u16string path;
    std::u16string expected;
  };
  const std::u16string deep = u"C:\\" + std::u16string(300, u'a') + u"\\Data";
  const Case cases[] = {
      {u"C:\\Apps\\Data", u"\\\\?\\C:\\Apps\\Data"},
      {u"e:\\Data", u"\\\\?\\e:\\Data"},
      {u"\\\\server\\share\\Data", u"\\\\?\\UNC\\server\\share\\Data"},
      {u"C:\\\uD55C\uAE00\\\U0001F600\\Data", u"\\\\?\\C:\\\uD55C\uAE00\\\U0001F600\\Data"},
      {deep, u"\\\\?\\" + deep},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendedLengthForm(c.path), c.expected) << ::testing::PrintToString(c.path);
  }
  // Already in that form, a device path, or not a full path: as they are.
  for (const std::u16string path : {u"\\\\?\\C:\\Apps\\Data", u"\\\\?\\UNC\\server\\share\\Data", u"\\\\.\\COM1",
                                    u"Data", u"\\Data", u"C:Data", u""}) {
    EXPECT_EQ(ExtendedLengthForm(path), path) << ::testing::PrintToString(path);
  }
}

#ifdef _WIN32

// The system normalises the path before it takes the form that it would not normalise.
TEST(FileSystemPath, NormalisesThenTakesTheFormOfAnyLength) {
  struct Case {
    std::wstring path;
    std::wstring expected;
  };
  const std::wstring deep = L"C:\\" + std::wstring(300, L'a');
  const Case cases[] = {
      // A program in a drive's root: the root's backslash and then "\Data".
      {L"E:\\\\Data", L"\\\\?\\E:\\Data"},
      {L"C:\\Apps\\.\\sub\\..\\Data", L"\\\\?\\C:\\Apps\\Data"},
      {L"C:/Apps/Data", L"\\\\?\\C:\\Apps\\Data"},
      {L"\\\\server\\share\\Apps\\..\\Data", L"\\\\?\\UNC\\server\\share\\Data"},
      {deep + L"\\\\Data", L"\\\\?\\" + deep + L"\\Data"},
      {L"\\\\?\\C:\\Apps\\Data", L"\\\\?\\C:\\Apps\\Data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileSystemPath(c.path), c.expected) << ToUtf8(c.path);
  }
}

TEST(ModuleFilePath, IsTheProgramsOwnFullPath) {
  const std::wstring path = ModuleFilePath(nullptr);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.substr(path.size() - 4), L".exe");
  EXPECT_EQ(::GetFileAttributesW(FileSystemPath(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

#endif

}  // namespace

}  // namespace pelmora
