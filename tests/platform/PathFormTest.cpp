#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

TEST(WithoutExtendedLengthPrefix, GivesDrivePathsAndSharesTheirPlainFormAndNothingElse) {
  struct Case {
    std::u16string path;
    std::optional<std::u16string> expected;
  };
  const Case cases[] = {
      {u"\\\\?\\C:\\tool.exe", u"C:\\tool.exe"},
      {u"\\\\?\\C:\\Apps\\..\\Data", u"C:\\Apps\\..\\Data"},
      {u"\\\\?\\UNC\\server\\share\\x", u"\\\\server\\share\\x"},
      {u"\\\\?\\unc\\server\\share", u"\\\\server\\share"},
      // Nothing else has a plain form: a volume, a device, a share without a server.
      {u"\\\\?\\Volume{12345678-0000-0000-0000-000000000000}\\x", std::nullopt},
      {u"\\\\.\\COM1", std::nullopt},
      {u"\\\\?\\UNC\\", std::nullopt},
      {u"\\\\?\\UNC\\\\x", std::nullopt},
      // Not in that form at all.
      {u"C:\\tool.exe", std::nullopt},
      {u"\\\\server\\share", std::nullopt},
      {u"Data", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutExtendedLengthPrefix(c.path), c.expected) << ::testing::PrintToString(c.path);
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
      // Already in the form of any length: normalised without the prefix, which is no root
      // to climb over, then put back.
      {L"\\\\?\\C:\\tool.exe", L"\\\\?\\C:\\tool.exe"},
      {L"\\\\?\\C:\\Apps\\..\\Data", L"\\\\?\\C:\\Data"},
      {L"\\\\?\\C:\\..\\x", L"\\\\?\\C:\\x"},
      {L"\\\\?\\C:\\\\Data", L"\\\\?\\C:\\Data"},
      {L"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
      {L"\\\\?\\UNC\\server\\share\\Apps\\..\\x", L"\\\\?\\UNC\\server\\share\\x"},
      // A volume's path has no other form: as it stands.
      {L"\\\\?\\Volume{12345678-0000-0000-0000-000000000000}\\a\\..\\b",
       L"\\\\?\\Volume{12345678-0000-0000-0000-000000000000}\\a\\..\\b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileSystemPath(c.path), c.expected) << ToUtf8(c.path);
  }
}

TEST(FileSystemPath, ARelativePathIsTakenFromTheCurrentFolder) {
  std::wstring current(32768, L'\0');
  current.resize(::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
  ASSERT_FALSE(current.empty());
  if (current.back() != L'\\') {
    current += L'\\';
  }
  EXPECT_EQ(FileSystemPath(L"Data"), ToWideUnits(ExtendedLengthForm(ToUtf16Units(current + L"Data"))));
}

// The system's answer grows past MAX_PATH: full paths of 259 characters (the most that the
// first buffer holds with its zero), 260 and 261.
TEST(FileSystemPath, TakesFullPathsAroundMaxPathWhole) {
  for (const std::size_t length : {259u, 260u, 261u}) {
    const std::wstring full = L"C:\\" + std::wstring(length - 3 - 5, L'a') + L"\\Data";
    ASSERT_EQ(full.size(), length);
    const std::wstring result = FileSystemPath(L"C:\\" + std::wstring(length - 3 - 5, L'a') + L"\\x\\..\\Data");
    EXPECT_EQ(result, L"\\\\?\\" + full) << length;
    EXPECT_EQ(result.size(), length + 4);
  }
}

// Answers as GetModuleFileNameW does for a module whose path has kNameLength characters:
// a buffer too small gets as much of it as fits, with its zero, and the buffer's size.
constexpr DWORD kNameLength = 600;
std::vector<DWORD> askedSizes;
DWORD WINAPI LongModuleName(HMODULE, LPWSTR name, DWORD size) {
  askedSizes.push_back(size);
  const std::wstring path = L"C:\\" + std::wstring(kNameLength - 3 - 4, L'd') + L".dll";
  if (size == 0) {
    return 0;
  }
  const DWORD copied = std::min<DWORD>(size - 1, kNameLength);
  std::copy_n(path.c_str(), copied, name);
  name[copied] = L'\0';
  if (copied < kNameLength) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return copied;
}

TEST(ModuleFilePath, GrowsItsBufferUntilTheWholeNameFits) {
  askedSizes.clear();
  const std::wstring path = ModuleFilePath(nullptr, LongModuleName);
  EXPECT_EQ(path.size(), kNameLength);
  EXPECT_EQ(path.substr(0, 4), L"C:\\d");
  EXPECT_EQ(path.substr(path.size() - 4), L".dll");
  EXPECT_EQ(askedSizes, (std::vector<DWORD>{MAX_PATH, 2 * MAX_PATH, 4 * MAX_PATH}));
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
