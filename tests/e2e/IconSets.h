#pragma once

// The desktops that the end-to-end tests start the stand-in with, in one place: each set
// says which names it holds and why.

#include <string>
#include <vector>

#include "support/StandInDesktop.h"

namespace e2e {

inline const std::string kTrash = "\u3054\u307f\u7bb1";            // ごみ箱
inline const std::string kMemo = "\u30e1\u30e2.txt";               // メモ.txt
inline const std::string kSushiMemo = "\U0001f363\u30e1\u30e2";    // 🍣メモ
inline const std::string kRamenMemo = "\U0001f35c\u30e1\u30e2";    // 🍜メモ
inline const std::string kCafe = "Caf\xc3\xa9";                    // Café
inline const std::string kPercentDone = "100% \u5b8c\u4e86 %d%s";  // 100% 完了 %d%s

// ASCII and Japanese labels, a duplicate pair, per-cent signs and a backslash.
inline std::vector<test_support::DesktopIcon> MixedIcons() {
  return {
      {40, 20, kTrash},  {40, 110, "Documents"},  {40, 200, kPercentDone}, {150, 20, kMemo},
      {150, 110, kMemo}, {150, 200, "C:\\Tools"}, {260, 20, "readme"},
  };
}

// Names as a desktop of today holds them: Japanese, names that code page 932 cannot
// spell, a duplicate pair, per-cent signs and a backslash, and one longer than the 220
// bytes that a label keeps.
inline std::vector<test_support::DesktopIcon> TodaysIcons() {
  std::string longName;
  for (int i = 0; i < 120; ++i) longName += "\u3042";  // あ × 120: 240 bytes in code page 932
  return {
      {40, 20, kTrash},  {40, 110, kSushiMemo},    {40, 200, kCafe},    {150, 20, kMemo},
      {150, 110, kMemo}, {150, 200, "100% \\ %d"}, {260, 20, longName}, {260, 110, "readme"},
  };
}

// A few names, Japanese and ASCII, each once.
inline std::vector<test_support::DesktopIcon> FewIcons() {
  return {{40, 20, kTrash}, {40, 110, "Documents"}, {150, 20, kMemo}, {150, 110, "readme"}};
}

// Plain ASCII names: a slot of them holds the same bytes in any code page.
inline std::vector<test_support::DesktopIcon> AsciiIcons() {
  return {{40, 20, "Documents"}, {40, 110, "readme"}, {150, 20, "Tools"}};
}

// Two names that code page 932 spells alike ("??メモ") and one that it spells.
inline std::vector<test_support::DesktopIcon> Dishes() {
  return {{40, 20, kSushiMemo}, {40, 110, kRamenMemo}, {150, 20, kTrash}};
}

}  // namespace e2e
