#pragma once

// What the test programs of the unpacked users' zip share: the unpacked zip's folder, taken
// from the command line, and whether the system code page spells a text.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "standin/CommandLine.h"
#include "support/PelmoraProcess.h"
#include "support/StandInDesktop.h"
#include "support/WindowsProcess.h"

namespace e2e {

// The icons that unpacked_zip_test saves into slot 1 and that upgrade_test loads again:
// one with a label whose second byte in code page 932 is 0x5C, as in ソ.
inline std::vector<test_support::DesktopIcon> UnpackedZipIcons() {
  return {
      {40, 20, "\u30bd\u30d5\u30c8"},  // ソフト
      {150, 110, "readme"},
  };
}

// A text in the system code page; nothing when the code page cannot spell every character.
inline std::optional<std::string> SpelledInSystemCodePage(const std::wstring& text) {
  if (text.empty()) return std::string();
  const auto units = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  BOOL lost = FALSE;
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), units, bytes.data(), size, nullptr, &lost) !=
          size ||
      lost) {
    return std::nullopt;
  }
  return bytes;
}

// Presses the program's exit button: the program must end, with exit code 0.
inline void ExpectEndsWithZeroOnItsExitButton(test_support::PelmoraProcess& pelmora) {
  pelmora.Press(pelmora.EndButton());
  const std::optional<DWORD> exitCode = pelmora.WaitForExit();
  ASSERT_TRUE(exitCode.has_value()) << "the exit button ends the program";
  EXPECT_EQ(*exitCode, 0u);
}

// The main function of such a program: `PROGRAM FOLDER`, the unpacked zip's folder as a Unix
// or a Windows path, which goes into folder as a Windows path without a backslash at its
// end; then the program's tests.
inline int RunTestsOnUnpackedFolder(const char* program, std::wstring& folder) {
  const std::vector<std::wstring> arguments = standin::CommandLineArguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", program);
    return 2;
  }
  folder = test_support::WindowsPath(test_support::ToUtf8(arguments[1]));
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  testing::InitGoogleTest();
  return RUN_ALL_TESTS();
}

}  // namespace e2e
