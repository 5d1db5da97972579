// The item record's bytes in both layouts, the buffer sizes that follow from them, and the
// packing of a position request.

#include "desktop/ItemRecord.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "desktop/DesktopAccess.h"
#include "fakes/ByteList.h"

namespace pelmora {

namespace {

// A label record as the process-memory way prepares it, then item 7 asked for.
std::vector<std::byte> PreparedRecord(const ItemRecordLayout& record, std::uint64_t textAddress) {
  std::vector<std::byte> bytes(record.size);
  WriteRecordMask(bytes, record, kItemTextMask);
  WriteRecordSubItem(bytes, record, 0);
  WriteRecordText(bytes, record, textAddress, kLabelTextCapacity);
  WriteRecordItem(bytes, record, 7);
  return bytes;
}

TEST(ItemRecord, ThirtyTwoBitRecordPutsTextPointerAtTwentyAndCapacityAtTwentyFour) {
  const std::vector<std::byte> bytes = PreparedRecord(kItemRecord32, 0x00A1B2C8u);
  EXPECT_EQ(bytes, ByteList({1,    0,    0,    0,                 // mask: LVIF_TEXT
                             7,    0,    0,    0,                 // iItem
                             0,    0,    0,    0,                 // iSubItem
                             0,    0,    0,    0,    0, 0, 0, 0,  // state, stateMask
                             0xC8, 0xB2, 0xA1, 0x00,              // pszText
                             0x04, 0x01, 0,    0,                 // cchTextMax: 260
                             0,    0,    0,    0,    0, 0, 0, 0,  // iImage, lParam
                             0,    0,    0,    0}));              // iIndent
  EXPECT_EQ(ReadRecordTextAddress(bytes, kItemRecord32), 0x00A1B2C8u);
}

TEST(ItemRecord, SixtyFourBitRecordHasAnEightByteTextPointerAtTwentyFour) {
  const std::vector<std::byte> bytes = PreparedRecord(kItemRecord64, 0x00007FF6'1234'5678ull);
  EXPECT_EQ(bytes, ByteList({1,    0,    0,    0,                          // mask
                             7,    0,    0,    0,                          // iItem
                             0,    0,    0,    0,                          // iSubItem
                             0,    0,    0,    0,    0,    0,    0, 0,     // state, stateMask
                             0,    0,    0,    0,                          // alignment of the pointer
                             0x78, 0x56, 0x34, 0x12, 0xF6, 0x7F, 0, 0,     // pszText
                             0x04, 0x01, 0,    0,                          // cchTextMax: 260
                             0,    0,    0,    0,                          // iImage
                             0,    0,    0,    0,    0,    0,    0, 0,     // lParam
                             0,    0,    0,    0,    0,    0,    0, 0}));  // iIndent, padding
  EXPECT_EQ(ReadRecordTextAddress(bytes, kItemRecord64), 0x00007FF6'1234'5678ull);
}

TEST(ItemRecord, ThirtyTwoBitTextPointerKeepsOnlyItsFourBytes) {
  // The field is 4 bytes wide: writing it must not reach into cchTextMax.
  std::vector<std::byte> bytes(kItemRecord32.size);
  WriteRecordText(bytes, kItemRecord32, 0x1'0000'0028ull, 260);
  EXPECT_EQ(ReadRecordTextAddress(bytes, kItemRecord32), 0x28u);
  EXPECT_EQ(bytes[24], std::byte{0x04});
}

TEST(ItemRecord, LabelBufferKeepsTwoHundredSixtyTextBytesAndCopiesTwoHundredTwenty) {
  EXPECT_EQ(ReservedSize(kLabelBufferSize, kItemRecord32), 300u);
  EXPECT_EQ(ReservedSize(kLabelBufferSize, kItemRecord64), 316u);
  EXPECT_EQ(ReservedSize(kLabelBufferSize, kItemRecord64) - kItemRecord64.size, 260u);
  // A position buffer holds no record and is the same everywhere.
  EXPECT_EQ(ReservedSize(kPositionBufferSize, kItemRecord32), 8u);
  EXPECT_EQ(ReservedSize(kPositionBufferSize, kItemRecord64), 8u);
  // A label request on the NT family's way copies the record and the first 220 bytes of
  // the text area each way, whatever the record's width.
  EXPECT_EQ(LabelRequestBytes(kItemRecord32, kCopiedLabelBytes), 260u);
  EXPECT_EQ(LabelRequestBytes(kItemRecord64, kCopiedLabelBytes), 276u);
}

TEST(Utf16Label, KeepsTwoHundredFiftyNineUnitsWithoutAHighSurrogateAtTheCut) {
  // 0xD83C 0xDF63 is 🍣; each case written out unit for unit.
  const std::u16string sushi = u"\xD83C\xDF63";
  std::u16string pairs129;
  for (int i = 0; i < 129; ++i) pairs129 += sushi;
  struct Case {
    const char* what;
    std::u16string name;
    std::u16string expected;
  };
  const Case cases[] = {
      {"short", u"readme", u"readme"},
      {"empty", u"", u""},
      {"exactly 259", std::u16string(259, u'a'), std::u16string(259, u'a')},
      {"260 cut to 259", std::u16string(260, u'a'), std::u16string(259, u'a')},
      {"a pair ending at 259", u"a" + pairs129 + sushi, u"a" + pairs129},
      {"a pair split by the cut", u"ab" + pairs129, u"ab" + pairs129.substr(0, 256)},
      // A lone high surrogate before the cut is the name's own, and stays.
      {"a lone high surrogate short of the cut", u"x\xD83C", u"x\xD83C"},
      {"a low surrogate at the cut",
       std::u16string(258, u'a') + u"\xDF63"
                                   u"b",
       std::u16string(258, u'a') + u"\xDF63"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16Label(c.name), c.expected) << c.what;
  }
}

TEST(ItemRecord, PositionPacksTheLowSixteenBitsOfEachCoordinate) {
  struct Case {
    std::int32_t x;
    std::int32_t y;
    std::uint32_t packed;
  };
  const Case cases[] = {
      {-1, 2, 0x0002FFFFu},         {0, 0, 0x00000000u},
      {32767, -32768, 0x80007FFFu}, {70000, -70000, 0xEE901170u},  // 70000 = 0x11170, -70000 = 0xFFFEEE90
      {65536, 131073, 0x00010000u}, {-1920, 40, 0x0028F880u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackPosition(c.x, c.y), c.packed) << c.x << "," << c.y;
  }
}

TEST(ItemRecord, PointIsTwoSignedLittleEndianNumbers) {
  const std::vector<std::byte> bytes = ByteList({0xF6, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00});
  const IconPoint point = ReadPoint(bytes);
  EXPECT_EQ(point.x, -10);
  EXPECT_EQ(point.y, 65536);
}

}  // namespace

}  // namespace pelmora
