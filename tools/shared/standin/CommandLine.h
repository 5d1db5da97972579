#pragma once

// The program's command line as Unicode words, split as CommandLineToArgvW splits it, the
// program's own name first: how the stand-in and the test programs that take a folder
// read their arguments. Win32 only; header-only, for the stand-in and the tests alike.

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

namespace standin {

// Empty when the command line cannot be split.
inline std::vector<std::wstring> CommandLineArguments() {
  struct LocalFreer {
    void operator()(LPWSTR* words) const noexcept { LocalFree(words); }
  };
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalFreer> words(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::wstring> arguments;
  for (int i = 0; words != nullptr && i < count; ++i) {
    arguments.emplace_back(words.get()[i]);
  }
  return arguments;
}

}  // namespace standin
