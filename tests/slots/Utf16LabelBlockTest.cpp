// The UTF-16 labels after the last entry record: written only when a label lost
// characters on its way to 8 bits, read back only when whole, and never in the way of a
// reader of the entry records alone.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "SlotTestSupport.h"
#include "fakes/FakeCodePage.h"
#include "slots/SlotCodec.h"
#include "slots/Utf16LabelBlock.h"

namespace pelmora {

namespace {

// Bytes that a label keeps in these tests before it is cut.
constexpr std::size_t kCut = 8;

// Appends the null that a stored 8-bit label ends with, so "ab" is stored as three bytes. The
// UTF-16 label gets no terminator.
IconEntry Labelled(std::string_view bytes, std::u16string utf16, std::int32_t x, std::int32_t y) {
  std::string stored(bytes);
  stored.push_back('\0');
  IconEntry entry = Entry(stored, x, y);
  entry.utf16Label = std::move(utf16);
  return entry;
}

// Sets the flag that marks the UTF-16 labels as present. Filling in utf16Label alone is not enough
// for the encoder to write a block.
IconLayout WithUtf16(std::vector<IconEntry> entries) {
  IconLayout layout = Layout(std::move(entries));
  layout.hasUtf16Labels = true;
  return layout;
}

// "🍣メモ" and "🍜メモ" as the fake code page spells them (メ and モ as 0x82 pairs), and a
// name that it spells.
IconLayout TwoDishes() {
  // The first two labels have identical 8-bit bytes, since each emoji is two UTF-16 units and each
  // unit became a question mark. Only the UTF-16 text tells them apart. At six bytes they stay
  // under kCut, so the difference comes from lost characters and not from a cut.
  return WithUtf16({Labelled("??\x82\xE1\x82\xE2", u"\U0001F363\u30E1\u30E2", 10, 20),
                    Labelled("??\x82\xE1\x82\xE2", u"\U0001F35C\u30E1\u30E2", 30, 40), Labelled("ab", u"ab", -1, 2)});
}

// The block for TwoDishes, byte by byte.
std::vector<std::byte> TwoDishesBlock() {
  // Each label is a two-byte count of UTF-16 units followed by the units, low byte first. U+1F363
  // is the pair D83C DF63, stored as 3C D8 63 DF, and with the two katakana the count is 4. The
  // third label lost nothing but is in the block too, so that labels and entries match by
  // position. The whole block is 8 + 2 + 10 + 10 + 6 = 36 bytes.
  return Concat({ByteList({'Z', 'T', 'U', 'T', 'F', '1', '6', 0x00}),  // magic
                 ByteList({0x03, 0x00}),                               // three labels
                 ByteList({0x04, 0x00, 0x3C, 0xD8, 0x63, 0xDF, 0xE1, 0x30, 0xE2, 0x30}),
                 ByteList({0x04, 0x00, 0x3C, 0xD8, 0x5C, 0xDF, 0xE1, 0x30, 0xE2, 0x30}),
                 ByteList({0x02, 0x00, 'a', 0x00, 'b', 0x00})});
}

const FakeCodePage kCodePage;

}  // namespace

TEST(Utf16LabelBlock, NoBlockForLabelsTheCodePageSpells) {
  // ASCII, a double-byte pair, a Latin-1 letter, an empty label, and a label cut at the
  // limit in the middle of a double-byte character: nothing was lost.
  const IconLayout layout =
      WithUtf16({Labelled("readme", u"readme", 1, 2), Labelled("\x82\xE1\x82\xE2", u"\u30E1\u30E2", 3, 4),
                 Labelled("Caf\xE9", u"Caf\u00E9", 5, 6), Labelled("", u"", 7, 8),
                 Labelled("abcdefg\x82", u"abcdefg\u30E1\u30E2", 9, 10)});
  // A block would make the file longer, so equality with the plain encoding shows that none of
  // these labels was taken for a lossy one.
  const auto file = EncodeSlotFileWithLabels(layout, {1024, 768}, &kCodePage, kCut);
  EXPECT_EQ(file, EncodeSlotFile(layout, {1024, 768}));
}

// Both layouts hold labels that did lose characters, so the missing block can only come from the
// cleared flag in the first check and from the null code page in the second.
TEST(Utf16LabelBlock, AWayWithoutUtf16LabelsOrWithoutACodePageWritesNoBlock) {
  IconLayout eightBit = TwoDishes();
  eightBit.hasUtf16Labels = false;
  // The entries still carry their UTF-16 strings here; the flag decides, not whether the strings
  // are filled.
  EXPECT_EQ(EncodeSlotFileWithLabels(eightBit, {1024, 768}, &kCodePage, kCut), EncodeSlotFile(eightBit, {1024, 768}));
  EXPECT_EQ(EncodeSlotFileWithLabels(TwoDishes(), {1024, 768}, nullptr, kCut),
            EncodeSlotFile(TwoDishes(), {1024, 768}));
}

// One comparison of an 8-bit label with its UTF-16 form. The bytes are given without the
// terminating null that Labelled adds, and lost is the expected answer.
struct LostCase {
  const char* name;
  std::string bytes;
  std::u16string utf16;
  bool lost;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of LostCase.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class LostCharacters : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostCharacters, ComparesTheBytesReadBackWithTheUtf16Label) {
  const LostCase& c = GetParam();
  EXPECT_EQ(LabelLostCharacters(c.bytes, c.utf16, kCodePage, kCut), c.lost);
}

// A label of exactly kCut bytes may have been cut, so what is missing after that point is no loss:
// "abcdefg" and one lead byte make 8. A question mark before the cut still counts when the UTF-16
// label has another character there. "abc" has only 3 bytes and cannot have been cut, so its
// missing "d" is a loss. "Cafe" counts as lossy because the code page does have a byte for the
// accented letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, LostCharacters,
    ::testing::Values(LostCase{"Spelled", "memo", u"memo", false},
                      LostCase{"QuestionMarks", "??memo", u"\U0001F363memo", true},
                      LostCase{"BestFitLetter", "Cafe", u"Caf\u00E9", true},
                      LostCase{"ARealQuestionMark", "why?", u"why?", false},
                      LostCase{"CutAfterAWholeCharacter", "abcdef\x82\xE1", u"abcdef\u30E1\u30E2", false},
                      LostCase{"CutInsideADoubleByteCharacter", "abcdefg\x82", u"abcdefg\u30E1\u30E2", false},
                      LostCase{"CutWithALossBeforeTheCut", "a?cdefg\x82", u"a\u00FFcdefg\u30E1\u30E2", true},
                      LostCase{"ShortLabelIsNoCut", "abc", u"abcd", true}),
    [](const ::testing::TestParamInfo<LostCase>& tested) { return std::string(tested.param.name); });

TEST(Utf16LabelBlock, IsWrittenAfterTheLastRecordAndReadBack) {
  const IconLayout layout = TwoDishes();
  const auto records = EncodeSlotFile(layout, {1024, 768});
  const auto file = EncodeSlotFileWithLabels(layout, {1024, 768}, &kCodePage, kCut);
  // Everything before the block is the file as it was.
  EXPECT_EQ(file, Concat({records, TwoDishesBlock()}));

  const SlotDecodeResult read = DecodeSlotFileWithLabels(file);
  EXPECT_EQ(read.status, SlotDecodeStatus::Complete);
  ExpectSameLayout(read.layout, layout);
  EXPECT_TRUE(read.layout.hasUtf16Labels);
  // ExpectSameLayout does not look at UTF-16 labels, so they are compared here. The size is
  // asserted again because a failed assertion inside that helper ends only the helper, and the
  // loop would then index entries that may not exist.
  ASSERT_EQ(read.layout.entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.layout.entries[i].utf16Label, layout.entries[i].utf16Label) << "entry " << i;
  }
}

// DecodeSlotFile has to report Complete even though 36 more bytes follow the last record. This
// keeps files with a block usable for a reader that knows only the records.
TEST(Utf16LabelBlock, TheEightBitReaderReadsTheFileAsWithoutTheBlock) {
  const IconLayout layout = TwoDishes();
  const SlotDecodeResult without = DecodeSlotFile(EncodeSlotFile(layout, {1024, 768}));
  const SlotDecodeResult with = DecodeSlotFile(EncodeSlotFileWithLabels(layout, {1024, 768}, &kCodePage, kCut));
  EXPECT_EQ(with.status, SlotDecodeStatus::Complete);
  EXPECT_EQ(with.status, without.status);
  EXPECT_EQ(with.screenSize.width, 1024);
  ExpectSameLayout(with.layout, without.layout);
  EXPECT_FALSE(with.layout.hasUtf16Labels);
}

// The bytes are spelled out instead of encoded, so a change to the encoder cannot alter input and
// expectation together. After the screen size come the entry count 1, the label length 5, the
// label with its null, then x as 14 00 00 00, which is 20, and y as FD FF FF FF, which is -3.
TEST(Utf16LabelBlock, AFileFromBeforeTheBlockReadsWithoutUtf16Labels) {
  // The literal one-entry file of an earlier version.
  const std::vector<std::byte> earlier =
      Concat({ByteList({'Z',  'T',  'D',  'A',  'T',  'A',  0x00, 0x7A, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,  //
                        0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x00}),
              ByteList({0x05, 0x00, '?', '?', 'm', 'o', 0x00, 0x14, 0x00, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF})});
  const SlotDecodeResult read = DecodeSlotFileWithLabels(earlier);
  EXPECT_EQ(read.status, SlotDecodeStatus::Complete);
  ExpectSameLayout(read.layout, Layout({Entry(std::string("??mo\0", 5), 20, -3)}));
  EXPECT_FALSE(read.layout.hasUtf16Labels);
  EXPECT_TRUE(read.layout.entries[0].utf16Label.empty());
}

// One way to spoil the block. The function gets both parts by value and may change its own copies;
// a lambda without captures converts to this pointer type.
struct DamagedCase {
  const char* name;
  // Turns the good file (records, then the block) into a damaged one.
  std::vector<std::byte> (*damage)(std::vector<std::byte> records, std::vector<std::byte> block);
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedUtf16LabelBlock : public ::testing::TestWithParam<DamagedCase> {};

// The block counts as a whole or not at all: one fault drops the UTF-16 labels of all entries,
// while the records still decode as Complete. A damaged block therefore costs only the characters
// that 8 bits could not hold.
TEST_P(DamagedUtf16LabelBlock, IsIgnoredAsAWholeAndTheRecordsStay) {
  const IconLayout layout = TwoDishes();
  const auto records = EncodeSlotFile(layout, {1024, 768});
  // The block is encoded on its own here, without a code page or a cut, so each case can damage it
  // before it is joined to the records.
  const auto damaged = GetParam().damage(records, EncodeUtf16LabelBlock(layout));
  // Stops a case whose damage changes nothing, since an intact block would rightly be read and the
  // failures below would mislead.
  ASSERT_NE(damaged, Concat({records, EncodeUtf16LabelBlock(layout)}));

  const SlotDecodeResult read = DecodeSlotFileWithLabels(damaged);
  EXPECT_EQ(read.status, SlotDecodeStatus::Complete);
  ExpectSameLayout(read.layout, layout);
  EXPECT_FALSE(read.layout.hasUtf16Labels);
  // Labels decoded before the fault was met must not stay behind in the entries.
  for (const IconEntry& entry : read.layout.entries) {
    EXPECT_TRUE(entry.utf16Label.empty());
  }
}

std::vector<std::byte> Joined(std::vector<std::byte> records, std::vector<std::byte> block) {
  records.insert(records.end(), block.begin(), block.end());
  return records;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedUtf16LabelBlock,
                         ::testing::Values(DamagedCase{"CutInsideTheMagic",
                                                       [](auto r, auto b) {
                                                         // Five of the eight magic bytes.
                                                         return Joined(r, {b.begin(), b.begin() + 5});
                                                       }},
                                           DamagedCase{"OtherMagic",
                                                       [](auto r, auto b) {
                                                         b[1] = std::byte{'X'};
                                                         return Joined(r, b);
                                                       }},
                                           DamagedCase{"MagicOnly",
                                                       [](auto r, auto b) {
                                                         return Joined(r, {b.begin(), b.begin() + 8});
                                                       }},
                                           DamagedCase{"CutInsideTheCount",
                                                       [](auto r, auto b) {
                                                         // The magic and one of the two count bytes.
                                                         return Joined(r, {b.begin(), b.begin() + 9});
                                                       }},
                                           DamagedCase{"FewerLabelsThanEntries",
                                                       [](auto r, auto b) {
                                                         // Two labels counted, the third one's bytes gone.
                                                         b[8] = std::byte{2};
                                                         // The last label takes six bytes, two for its length
                                                         // and four for "ab". Without them the block is well
                                                         // formed in itself, and only its count of 2 against
                                                         // three entries is wrong.
                                                         b.resize(b.size() - 6);
                                                         return Joined(r, b);
                                                       }},
                                           DamagedCase{"MoreLabelsThanEntries",
                                                       [](auto r, auto b) {
                                                         // Offset 8 is the low byte of the count, right after
                                                         // the magic. The added label "z" is complete, so
                                                         // again only the count disagrees with the entries.
                                                         b[8] = std::byte{4};
                                                         const auto extra = ByteList({0x01, 0x00, 'z', 0x00});
                                                         b.insert(b.end(), extra.begin(), extra.end());
                                                         return Joined(r, b);
                                                       }},
                                           DamagedCase{"CutInsideALength",
                                                       [](auto r, auto b) {
                                                         // Leaves one of the last label's six bytes, which is
                                                         // half of its length field.
                                                         return Joined(r, {b.begin(), b.end() - 5});
                                                       }},
                                           DamagedCase{"CutInsideTheLastLabel",
                                                       [](auto r, auto b) {
                                                         // The last UTF-16 unit keeps only its low byte.
                                                         return Joined(r, {b.begin(), b.end() - 1});
                                                       }},
                                           DamagedCase{"ALengthThatRunsPastTheEnd",
                                                       [](auto r, auto b) {
                                                         // This is the low byte of the last label's length.
                                                         // Three units need six bytes, but only four follow.
                                                         b[b.size() - 6] = std::byte{3};
                                                         return Joined(r, b);
                                                       }},
                                           DamagedCase{"ABytePastTheBlock",
                                                       [](auto r, auto b) {
                                                         // The labels themselves are whole here; the block
                                                         // must also end exactly at the end of the file.
                                                         b.push_back(std::byte{0});
                                                         return Joined(r, b);
                                                       }}),
                         [](const ::testing::TestParamInfo<DamagedCase>& tested) {
                           // GoogleTest builds the test's name from this, so case names must be
                           // unique and use only letters, digits and underscores.
                           return std::string(tested.param.name);
                         });

}  // namespace pelmora
