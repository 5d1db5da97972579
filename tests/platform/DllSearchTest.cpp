// The start-up restriction of the DLL search, in a process of its own (the restriction is
// for the whole process and is not undone): each way it can take, with functions of the
// test's own standing in for those a Windows has or lacks, then the system's own, after
// which a DLL planted beside the program is refused by name.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/DllSearchWin32.h"

namespace {

using pelmora::DllSearchFunctions;
using pelmora::DllSearchRoute;

// What the stand-in functions were asked; reset by each test.
int setDefaultCalls = 0;
DWORD setDefaultFlags = 0;
BOOL setDefaultAnswer = TRUE;
int setDirectoryCalls = 0;
const wchar_t* setDirectoryText = nullptr;

BOOL WINAPI RecordSetDefaultDllDirectories(DWORD flags) {
  ++setDefaultCalls;
  setDefaultFlags = flags;
  return setDefaultAnswer;
}

BOOL WINAPI RecordSetDllDirectory(LPCWSTR folder) {
  ++setDirectoryCalls;
  setDirectoryText = folder;
  return TRUE;
}

class DllSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultCalls = 0;
    setDefaultFlags = 0;
    setDefaultAnswer = TRUE;
    setDirectoryCalls = 0;
    setDirectoryText = nullptr;
  }
};

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
  return std::wstring(folder, length) + L"\\";
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  std::wstring text(path, length);
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

TEST_F(DllSearch, TakesTheSystemFolderOnlyWhereTheSystemHasTheCall) {
  const DllSearchFunctions functions{&RecordSetDefaultDllDirectories, &RecordSetDllDirectory, false};
  EXPECT_EQ(pelmora::RestrictDllSearch(functions), DllSearchRoute::SystemFolderOnly);
  EXPECT_EQ(setDefaultCalls, 1);
  EXPECT_EQ(setDefaultFlags, 0x00000800u) << "LOAD_LIBRARY_SEARCH_SYSTEM32";
  EXPECT_EQ(setDirectoryCalls, 0);
}

// Windows Vista with KB2533623 has the call, but some of its shell's COM objects are not
// made after it; and where the call fails, the search is as it was.
TEST_F(DllSearch, FallsBackOnVistaAndWhereTheCallFails) {
  const DllSearchFunctions vista{&RecordSetDefaultDllDirectories, &RecordSetDllDirectory, true};
  EXPECT_EQ(pelmora::RestrictDllSearch(vista), DllSearchRoute::PreloadedFromSystemFolder);
  EXPECT_EQ(setDefaultCalls, 0);
  EXPECT_EQ(setDirectoryCalls, 1);

  setDefaultAnswer = FALSE;
  const DllSearchFunctions refused{&RecordSetDefaultDllDirectories, &RecordSetDllDirectory, false};
  EXPECT_EQ(pelmora::RestrictDllSearch(refused), DllSearchRoute::PreloadedFromSystemFolder);
  EXPECT_EQ(setDefaultCalls, 1);
  EXPECT_EQ(setDirectoryCalls, 2);
  ASSERT_NE(setDirectoryText, nullptr) << "null would put the current folder back, not take it out";
  EXPECT_STREQ(setDirectoryText, L"");
}

// The lookup found neither call (a Windows before XP SP1): every late-loaded system DLL
// that this Windows has is loaded, from the system folder, by the time the restriction
// returns.
TEST_F(DllSearch, WithoutEitherCallLoadsTheLateDllsFromTheSystemFolder) {
  EXPECT_EQ(pelmora::RestrictDllSearch(DllSearchFunctions{}), DllSearchRoute::PreloadedFromSystemFolder);
  const std::wstring system = SystemFolder();
  int present = 0;
  for (const wchar_t* name : pelmora::LateLoadedSystemDlls()) {
    const std::wstring path = system + name;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      continue;
    }
    ++present;
    EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr)
        << "not loaded from the system folder: " << testing::PrintToString(path);
  }
  EXPECT_GT(present, 5) << "this Windows has hardly any of the DLLs listed";
}

// The system's own functions: a DLL beside the program, by a name that the system folder
// lacks, loads before the restriction and is refused after it (error 126, module not
// found). Runs last: the restriction stays for the rest of the process.
TEST_F(DllSearch, ThenAPlantedDllIsRefusedByName) {
  const std::wstring planted = ProgramFolder() + L"pelmora-planted-test.dll";
  ASSERT_NE(CopyFileW((ProgramFolder() + L"planted-dll.dll").c_str(), planted.c_str(), FALSE), FALSE)
      << "the test DLL planted-dll.dll is not beside the test program";
  const HMODULE before = LoadLibraryW(L"pelmora-planted-test.dll");
  EXPECT_NE(before, nullptr) << "the planted DLL did not load even before the restriction: the test shows nothing";
  if (before != nullptr) {
    FreeLibrary(before);
  }

  EXPECT_FALSE(pelmora::DllSearchRouteTaken().has_value());
  const DllSearchRoute route = pelmora::RestrictDllSearch();
  ASSERT_EQ(pelmora::DllSearchRouteTaken(), route);
  EXPECT_EQ(route, DllSearchRoute::SystemFolderOnly) << "every Windows and Wine the tests run on has the call";
  SetLastError(0);
  const HMODULE after = LoadLibraryW(L"pelmora-planted-test.dll");
  const DWORD error = GetLastError();
  EXPECT_EQ(after, nullptr) << "the planted DLL was loaded after the restriction";
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  if (after != nullptr) {
    FreeLibrary(after);
  }
  // Nor mapped without being run (the planted DLL tells a restricted search by that).
  const HMODULE mapped = LoadLibraryExW(L"pelmora-planted-test.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
  EXPECT_EQ(mapped, nullptr) << "mapped after the restriction";
  if (mapped != nullptr) {
    FreeLibrary(mapped);
  }
  DeleteFileW(planted.c_str());
  DeleteFileW((planted + L".loaded").c_str());
}

}  // namespace
