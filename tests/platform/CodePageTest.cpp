// The platform's code page: Shift_JIS natively, the system's own under Wine, which the
// tests run in the Japanese locale (code page 932). Both must read 8-bit labels alike.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/Services.h"

namespace pelmora {

namespace {

TEST(PlatformCodePage, ReadsShiftJisIntoUtf16) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::u16string_view text;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII", "readme.txt", u"readme.txt"},
      {"double-byte", "\x82\xb2\x82\xdd\x94\xa0", u"\u3054\u307f\u7bb1"},                   // ごみ箱
      {"5C as a second byte", "\x83\x5C\x83\x74\x83\x67", u"\u30bd\u30d5\u30c8"},           // ソフト
      {"half-width katakana", "\xB1\xB2", u"\uFF71\uFF72"},                                 // ｱｲ
      {"mixed", "a\x93\xfa\x96\x7b" "b", u"a\u65e5\u672cb"},                                // a日本b
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlatformCodePage().ToUtf16(c.bytes), c.text) << c.what;
  }
}

TEST(PlatformCodePage, ReadsABrokenCharacterAsSomethingElseThanItsNeighbours) {
  // A lead byte whose trail byte is not valid: the text around it stays as it was.
  const std::u16string text = PlatformCodePage().ToUtf16("a\x81\x20" "b");
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.front(), u'a');
  EXPECT_EQ(text.back(), u'b');
  EXPECT_EQ(text.find(u'\x81'), std::u16string::npos);
}

}  // namespace

}  // namespace pelmora
