// The conversions between code pages and UTF-16 that the program, its tests and the
// stand-in desktop share: UTF-8 both ways, bytes that are not UTF-8, and the system code
// page (code page 932 in the test prefixes).

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Utf16Win32.h"

namespace pelmora {

namespace {

const std::string kSoftUtf8 = "\u30bd\u30d5\u30c8";  // ソフト
const std::wstring kSoft = L"\u30bd\u30d5\u30c8";
const std::string kSoftIn932 = "\x83\x5c\x83\x74\x83\x67";
const std::string kSushiUtf8 = "\U0001f363";  // 🍣, a surrogate pair in UTF-16
const std::wstring kSushi = L"\xd83c\xdf63";

TEST(Utf16, Utf8GoesToUtf16AndBackUnchanged) {
  struct Case {
    const char* what;
    std::string utf8;
    std::wstring wide;
  };
  const Case cases[] = {
      {"empty", "", L""},
      {"ASCII", "100% done", L"100% done"},
      {"Japanese", kSoftUtf8, kSoft},
      {"outside the basic plane", kSushiUtf8, kSushi},
      {"a zero byte inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToWide(c.utf8), c.wide);
    EXPECT_EQ(ToUtf8(c.wide), c.utf8);
    EXPECT_EQ(WideFromCodePage(c.utf8, CP_UTF8, InvalidBytes::kRefuse), c.wide);
  }
}

TEST(Utf16, BytesThatAreNotUtf8AreRefusedOrReplacedAsAsked) {
  const std::string notUtf8 = "ab\xff";
  EXPECT_EQ(WideFromCodePage(notUtf8, CP_UTF8, InvalidBytes::kRefuse), std::nullopt);
  const std::optional<std::wstring> replaced = WideFromCodePage(notUtf8, CP_UTF8);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(*replaced, std::wstring(L"ab\xfffd"));
}

TEST(Utf16, TheSystemCodePageBothWaysAndForTextsThatAreNotUtf8) {
  if (GetACP() != 932) {
    GTEST_SKIP() << "the system code page is " << GetACP() << ", not 932";
  }
  EXPECT_EQ(CodePageFromWide(kSoft, CP_ACP), kSoftIn932);
  EXPECT_EQ(WideFromCodePage(kSoftIn932, CP_ACP), kSoft);
  // A message from the C runtime comes in the system code page; it still shows.
  EXPECT_EQ(ToWide(kSoftIn932), kSoft);
  // What the code page cannot hold becomes its default character.
  const std::string sushi = CodePageFromWide(kSushi, CP_ACP);
  EXPECT_FALSE(sushi.empty());
  EXPECT_EQ(sushi.find_first_not_of('?'), std::string::npos) << sushi;
}

}  // namespace

}  // namespace pelmora
