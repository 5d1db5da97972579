// The platform's code page: Shift_JIS natively, the system's own on Windows and under
// Wine. Where the system's is code page 932 both must read 8-bit labels alike; on any
// other the platform's code page must be the system's own.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

#include "fakes/CodePage932.h"
#include "platform/Services.h"

namespace pelmora {

namespace {

TEST(PlatformCodePage, ReadsShiftJisIntoUtf16) {
  PELMORA_SKIP_UNLESS_CODE_PAGE_932();
  const CodePage& codePage = PlatformCodePage();
  EXPECT_EQ(codePage.ToUtf16(""), u"");
  // ASCII, double-byte characters (ごみ箱), ソフト whose second bytes are 5C, half-width
  // katakana (ｱｲ), each as it stands between the others.
  EXPECT_EQ(codePage.ToUtf16("readme \x82\xb2\x82\xdd\x94\xa0 \x83\x5C\x83\x74\x83\x67 \xB1\xB2."),
            u"readme \u3054\u307f\u7bb1 \u30bd\u30d5\u30c8 \uFF71\uFF72.");
}

TEST(PlatformCodePage, ReadsABrokenCharacterAsSomethingElseThanItsNeighbours) {
  PELMORA_SKIP_UNLESS_CODE_PAGE_932();
  // A lead byte whose trail byte is not valid: the text around it stays as it was.
  const std::u16string text = PlatformCodePage().ToUtf16(
      "a\x81\x20"
      "b");
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.front(), u'a');
  EXPECT_EQ(text.back(), u'b');
  EXPECT_EQ(text.find(u'\x81'), std::u16string::npos);
}

TEST(PlatformCodePage, WritesUtf16AsTheCodePageSpellsIt) {
  PELMORA_SKIP_UNLESS_CODE_PAGE_932();
  struct Case {
    std::u16string text;
    std::string expected;
  };
  // Only what every reading agrees on: the letters that the code page has, and "?" for
  // each code unit of a character that it has no look-alike for.
  const Case cases[] = {
      {u"", ""},
      {u"readme.txt", "readme.txt"},
      {u"\u3054\u307f\u7bb1", "\x82\xb2\x82\xdd\x94\xa0"},  // ごみ箱
      {u"\u30bd\u30d5\u30c8", "\x83\x5C\x83\x74\x83\x67"},  // ソフト: 5C second bytes
      {u"\uFF71\uFF72", "\xB1\xB2"},                        // ｱｲ: one byte each
      {u"\U0001F363\u30e1\u30e2", "??\x83\x81\x83\x82"},    // 🍣メモ
  };
  const CodePage& codePage = PlatformCodePage();
  for (const Case& c : cases) {
    EXPECT_EQ(codePage.FromUtf16(c.text), c.expected) << "expected " << c.expected;
  }
}

#ifdef _WIN32
TEST(PlatformCodePage, IsTheSystemsOwnWhicheverItIs) {
  // Bytes of the upper half that every single-byte and double-byte code page reads in a
  // character of its own, read as the system reads them in its code page.
  const std::string bytes = "caf\xe9 \xb1\xb2 \xe0\xa0";
  const std::u16string text = PlatformCodePage().ToUtf16(bytes);
  wchar_t expected[32]{};
  const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), expected, 32);
  ASSERT_GT(length, 0);
  EXPECT_EQ(text, std::u16string(reinterpret_cast<const char16_t*>(expected), static_cast<std::size_t>(length)));
}
#endif

}  // namespace

}  // namespace pelmora
