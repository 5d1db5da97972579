// The manifest as the built programs carry it: resource RT_MANIFEST 1, read out of
// pelmora.exe as a data file by the system's own resource functions, for the 64-bit build
// and for the 32-bit one (read here as data: it cannot run).

#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "support/WindowsProcess.h"

namespace pelmora {

namespace {

struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

// Resource RT_MANIFEST 1 of an executable, loaded as data only; empty when it has none.
std::optional<std::string> ManifestOf(const std::wstring& executable) {
  const UniqueModule module(
      LoadLibraryExW(executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (module == nullptr) {
    return std::nullopt;
  }
  HRSRC resource = FindResourceW(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  HGLOBAL loaded = resource != nullptr ? LoadResource(module.get(), resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    return std::nullopt;
  }
  return std::string(static_cast<const char*>(bytes), SizeofResource(module.get(), resource));
}

// What the manifest must say; the patterns allow for any layout of white space.
struct Entry {
  const char* name;
  const char* pattern;
};

const std::vector<Entry> kEntries = {
    {"RunsAsInvoked", R"(<trustInfo xmlns="urn:schemas-microsoft-com:asm\.v3">\s*<security>\s*<requestedPrivileges>\s*)"
                      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"\s*/>\s*</requestedPrivileges>\s*)"
                      R"(</security>\s*</trustInfo>)"},
    {"SupportsVistaTo11",
     R"(<compatibility xmlns="urn:schemas-microsoft-com:compatibility\.v1">\s*<application>\s*)"
     R"((<!--[^-]*-->\s*)?<supportedOS Id="\{e2011457-1546-43c5-a5fe-008deee3d3f0\}"\s*/>\s*)"  // Vista
     R"((<!--[^-]*-->\s*)?<supportedOS Id="\{35138b9a-5d96-4fbd-8e2d-a2440225f93a\}"\s*/>\s*)"  // 7
     R"((<!--[^-]*-->\s*)?<supportedOS Id="\{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38\}"\s*/>\s*)"  // 8
     R"((<!--[^-]*-->\s*)?<supportedOS Id="\{1f676c76-80e1-4239-95bb-83d0f6d0da78\}"\s*/>\s*)"  // 8.1
     R"((<!--[^-]*-->\s*)?<supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"\s*/>\s*)"  // 10 and 11
     R"(</application>\s*</compatibility>)"},
    {"CommonControls6",
     R"(<dependency>\s*<dependentAssembly>\s*<assemblyIdentity type="win32" )"
     R"(name="Microsoft\.Windows\.Common-Controls" version="6\.0\.0\.0"\s+processorArchitecture="\*" )"
     R"(publicKeyToken="6595b64144ccf1df" language="\*"\s*/>\s*</dependentAssembly>\s*</dependency>)"},
    {"NotDpiAware", R"(<dpiAware xmlns="http://schemas\.microsoft\.com/SMI/2005/WindowsSettings">false</dpiAware>)"},
};

struct Build {
  const char* name;
  const char* executable;
};

void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

class ManifestTest : public ::testing::TestWithParam<Build> {};

TEST_P(ManifestTest, TheProgramCarriesTheManifestWithEveryEntry) {
  const std::wstring executable = test_support::WindowsPath(GetParam().executable);
  if (GetFileAttributesW(executable.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << GetParam().executable << " is not built (cmake --preset win32 && cmake --build --preset win32)";
  }
  const std::optional<std::string> manifest = ManifestOf(executable);
  ASSERT_TRUE(manifest) << "no RT_MANIFEST 1 in " << GetParam().executable;
  // The resource is the source file as it stands.
  EXPECT_EQ(*manifest, test_support::ReadFileBytes(test_support::WindowsPath(PELMORA_MANIFEST_SOURCE)));
  for (const Entry& entry : kEntries) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(std::regex_search(*manifest, std::regex(entry.pattern))) << *manifest;
  }
  // The other ways of stating DPI awareness would override the setting above.
  EXPECT_EQ(manifest->find("dpiAwareness"), std::string::npos);
  EXPECT_EQ(manifest->find("<dpiAware", manifest->find("<dpiAware") + 1), std::string::npos);
  // Exactly one execution level and the five systems above, nothing more.
  EXPECT_EQ(manifest->find("requestedExecutionLevel", manifest->find("requestedExecutionLevel") + 1),
            std::string::npos);
  const std::regex supported("<supportedOS ");
  EXPECT_EQ(std::distance(std::sregex_iterator(manifest->begin(), manifest->end(), supported), std::sregex_iterator()),
            5);
}

INSTANTIATE_TEST_SUITE_P(Builds, ManifestTest,
                         ::testing::Values(Build{"ThisBuild", PELMORA_EXE}, Build{"Win32", PELMORA_WIN32_EXE}),
                         [](const ::testing::TestParamInfo<Build>& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace pelmora
