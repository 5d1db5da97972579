// The platform's code page: Shift_JIS natively, the system's own under Wine, which the
// tests run in the Japanese locale (code page 932). Both must read 8-bit labels alike.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/Services.h"

namespace pelmora {

namespace {

TEST(PlatformCodePage, ReadsShiftJisIntoUtf16) {
  const CodePage& codePage = PlatformCodePage();
  EXPECT_EQ(codePage.ToUtf16(""), u"");
  // ASCII, double-byte characters (ごみ箱), ソフト whose second bytes are 5C, half-width
  // katakana (ｱｲ), each as it stands between the others.
  EXPECT_EQ(codePage.ToUtf16("readme \x82\xb2\x82\xdd\x94\xa0 \x83\x5C\x83\x74\x83\x67 \xB1\xB2."),
            u"readme \u3054\u307f\u7bb1 \u30bd\u30d5\u30c8 \uFF71\uFF72.");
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
