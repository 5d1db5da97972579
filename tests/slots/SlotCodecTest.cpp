/*
 * Checks the slot file format in both directions, against bytes written out by hand and against
 * the encoder's own output. Encoding turns a layout and a screen size into a 24-byte header
 * followed by one record per entry; decoding gives back a status, the screen size if it was
 * reached, and the records that were complete. The same decoding is run over a whole buffer, over
 * a file that delivers its bytes in small pieces, and over files cut at each possible length. A
 * separate reader fetches just the screen size, which is why a seekable file in memory stands
 * beside the trickling one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "SlotTestSupport.h"
#include "fakes/SlotBytes.h"
#include "platform/Version.h"
#include "slots/SlotCodec.h"

namespace pelmora {

namespace {

// The file for one entry "Trash" at (20, -3), byte by byte as the format's example has it.
std::vector<std::byte> TrashFile() {
  // The first row is the header: magic with its zero byte at offsets 0 to 6, filler at 7, three
  // version words at 8, width at 14, height at 18 and count at 22. The record is a label length of
  // 6, the label with its zero byte, then x and y as little-endian 32-bit numbers, so 14 00 00 00
  // is 20 and FD FF FF FF is -3. The encoder writes the program's version, so comparing with these
  // bytes holds only while the version words are 1, 0 and 2.
  return ByteList({'Z',  'T',  'D',  'A',  'T',  'A',  0x00, 0x7A, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,  //
                   0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x00,                          //
                   0x06, 0x00, 'T',  'r',  'a',  's',  'h',  0x00,                                      //
                   0x14, 0x00, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF});
}

// The labels store 7, 5 and 4 bytes, so the records take 17, 15 and 14 and end at offsets 41, 56
// and 70. Tests below rely on these sizes, so a changed label moves their cut points.
IconLayout ThreeEntries() {
  return Layout({Entry(std::string("\x82\xB2\x82\xDD\x94\xA0\0", 7), 10, 20),  // "ごみ箱" in Shift_JIS
                 Entry(std::string("100%\0", 5), -40, 7), Entry(std::string("a\\b\0", 4), 300, -1)});
}

}  // namespace

TEST(SlotCodec, WritesTheOneEntryExampleByteForByte) {
  const auto bytes = EncodeSlotFile(Layout({Entry(std::string("Trash\0", 6), 20, -3)}), {1024, 768});
  // 24 header bytes, then 10 fixed bytes and 6 label bytes for the one record.
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(bytes, TrashFile());
  // The tests' own slot file builder agrees with the example too.
  EXPECT_EQ(SlotBytes(1024, 768, 1).Entry("Trash", 20, -3).ByteVector(), TrashFile());
}

TEST(SlotCodec, AnEmptyListIsExactlyTheHeader) {
  const auto bytes = EncodeSlotFile(IconLayout{}, {1024, 768});
  EXPECT_EQ(bytes, SlotBytes(1024, 768, 0).ByteVector());

  const auto decoded = DecodeSlotFile(bytes);
  EXPECT_EQ(decoded.status, SlotDecodeStatus::Complete);
  EXPECT_EQ(decoded.layout.count(), 0);
  EXPECT_TRUE(decoded.layout.entries.empty());
}

TEST(SlotCodec, WritesTheCountAndEveryLabelLengthFromWhatTheEntriesHold) {
  // Written out byte by byte: a label without a zero byte keeps its stored bytes.
  IconLayout layout = Layout({Entry("ab", 1, 2), Entry(std::string("c\0", 2), -1, 0x01020304)});
  // The high byte of each version word is written as 0, so this table fits only version numbers
  // below 256. Both labels have length 2, but just the second counts a zero byte in it: the
  // encoder must neither add one to "ab" nor drop the one of "c".
  const std::vector<std::byte> expected = ByteList({'Z',
                                                    'T',
                                                    'D',
                                                    'A',
                                                    'T',
                                                    'A',
                                                    0,
                                                    'z',  // magic and filler
                                                    PELMORA_VERSION_MAJOR,
                                                    0,
                                                    PELMORA_VERSION_MINOR,
                                                    0,
                                                    PELMORA_VERSION_PATCH,
                                                    0,
                                                    0x00,
                                                    0x04,
                                                    0,
                                                    0,
                                                    0x00,
                                                    0x03,
                                                    0,
                                                    0,  // 1024 x 768
                                                    2,
                                                    0,  // two entries
                                                    2,
                                                    0,
                                                    'a',
                                                    'b',
                                                    1,
                                                    0,
                                                    0,
                                                    0,
                                                    2,
                                                    0,
                                                    0,
                                                    0,  // "ab" at (1, 2)
                                                    2,
                                                    0,
                                                    'c',
                                                    0,
                                                    0xFF,
                                                    0xFF,
                                                    0xFF,
                                                    0xFF,
                                                    4,
                                                    3,
                                                    2,
                                                    1});  // "c" at (-1, 0x01020304)
  EXPECT_EQ(EncodeSlotFile(layout, {1024, 768}), expected);
}

TEST(SlotCodec, RoundTripsLabelsByteForByte) {
  // Each label is one that text handling could spoil: 0x5C inside a two-byte character looks like
  // a backslash, %s and %d look like format directives, and a lone zero byte (length 1) must stay
  // distinct from no bytes at all (length 0). The last entry has a 301-byte label, whose length
  // needs both bytes of the length word, and the two extreme coordinates.
  const IconLayout layout =
      Layout({Entry(std::string("\x82\xB2\x82\xDD\x94\xA0\0", 7), 10, 20),  // "ごみ箱" in Shift_JIS
              Entry(std::string("\x83\x5C\x83\x74\x83\x67\0", 7), 0, 0),    // "ソフト": 0x5C as second byte
              Entry(std::string("100% %s %d\0", 11), -40, 7), Entry(std::string("C:\\dir\\\0", 8), 1, 1),
              Entry(std::string("\0", 1), 5, 5),  // an empty label
              Entry("", 6, 6),                    // length 0
              Entry("no terminator", 7, 7), Entry(std::string("Trash\0", 6), 20, -3),
              Entry(std::string("Trash\0", 6), 21, -4),  // duplicates stay two entries
              Entry(std::string(300, 'x') + '\0', INT32_MIN, INT32_MAX)});
  const ScreenSize screen{1920, 1080};
  const auto bytes = EncodeSlotFile(layout, screen);

  // Summed from the entries rather than taken from the encoder, so a padding byte or an added
  // terminator would show up here.
  std::size_t expectedSize = 24;
  for (const auto& entry : layout.entries) {
    expectedSize += 10 + entry.labelLength();
  }
  EXPECT_EQ(bytes.size(), expectedSize);

  const auto decoded = DecodeSlotFile(bytes);
  EXPECT_EQ(decoded.status, SlotDecodeStatus::Complete);
  ASSERT_TRUE(decoded.hasScreenSize);
  EXPECT_EQ(decoded.screenSize.width, 1920);
  EXPECT_EQ(decoded.screenSize.height, 1080);
  ExpectSameLayout(decoded.layout, layout);
  // Written again it gives the same bytes.
  EXPECT_EQ(EncodeSlotFile(decoded.layout, screen), bytes);
}

TEST(SlotCodec, ReadsPastTheFillerVersionWordsAndScreenSize) {
  const IconLayout expected = Layout({Entry(std::string("Trash\0", 6), 20, -3)});
  struct Change {
    std::size_t offset;
    int value;
  };
  // Offset 7 is the filler, 8 to 13 are the version words and 14 to 21 the screen size. 0x80 at
  // offset 17 sets the sign bit of the width, and even that negative size must not stop the
  // records from being read. The count at 22 is left out because changing it does change the
  // result.
  const Change changes[] = {{7, 0x00},  {7, 0xFF},  {8, 0x09},  {10, 0x33}, {12, 0xFF},
                            {13, 0x80}, {14, 0x7F}, {17, 0x80}, {18, 0xAA}, {21, 0xFF}};
  for (const Change& change : changes) {
    // A fresh copy for each change, so that one altered byte at a time is tested.
    auto bytes = TrashFile();
    bytes[change.offset] = static_cast<std::byte>(change.value);
    const auto decoded = DecodeSlotFile(bytes);
    SCOPED_TRACE("byte " + std::to_string(change.offset));
    EXPECT_EQ(decoded.status, SlotDecodeStatus::Complete);
    ExpectSameLayout(decoded.layout, expected);
  }
}

TEST(SlotCodec, RejectsAnyWrongByteOfTheMagic) {
  // Seven bytes, not six: the zero byte after the letters belongs to the magic, while the filler
  // at offset 7 does not.
  for (std::size_t offset = 0; offset < 7; ++offset) {
    // XOR with a nonzero value is sure to change the byte. 0x20 switches the case of a letter, 'Z'
    // to 'z', so a comparison that ignores case would fail; 0x80 changes only the top bit, which a
    // 7-bit comparison would miss.
    for (int delta : {1, 0x20, 0x80}) {
      auto bytes = TrashFile();
      bytes[offset] = static_cast<std::byte>(std::to_integer<int>(bytes[offset]) ^ delta);
      const auto decoded = DecodeSlotFile(bytes);
      EXPECT_EQ(decoded.status, SlotDecodeStatus::BadHeader) << "byte " << offset << " ^ " << delta;
      EXPECT_EQ(decoded.layout.count(), 0);
      EXPECT_TRUE(decoded.layout.entries.empty());
    }
  }
}

TEST(SlotCodec, CutAtEveryOffsetKeepsTheCompleteRecords) {
  const IconLayout layout = ThreeEntries();
  const auto bytes = EncodeSlotFile(layout, {800, 600});
  // Where each record ends.
  std::vector<std::size_t> recordEnds;
  // Follows the ends through the file: 24 + 17 = 41, 41 + 15 = 56, 56 + 14 = 70.
  std::size_t end = 24;
  for (const auto& entry : layout.entries) {
    end += 10 + entry.labelLength();
    recordEnds.push_back(end);
  }
  ASSERT_EQ(end, bytes.size());

  // The upper bound is included, so the last round decodes the uncut file and must be the one that
  // is Complete with all three records.
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const auto decoded = DecodeSlotFile(std::span(bytes).first(length));
    std::size_t complete = 0;
    // A record counts only when its last byte is present: at length 55 one record is complete, at
    // 56 two are.
    while (complete < recordEnds.size() && recordEnds[complete] <= length) {
      ++complete;
    }
    // Length 23 holds half of the count and is already Damaged. Length 24 has the full count of
    // three but no record, which is Damaged too, with an empty list.
    if (length < 7) {
      EXPECT_EQ(decoded.status, SlotDecodeStatus::BadHeader);
    } else if (length <= 22) {
      // A good header that ends before the count: an empty list, no damage.
      EXPECT_EQ(decoded.status, SlotDecodeStatus::Complete);
    } else if (length < bytes.size()) {
      EXPECT_EQ(decoded.status, SlotDecodeStatus::Damaged);
    } else {
      EXPECT_EQ(decoded.status, SlotDecodeStatus::Complete);
    }
    // The size needs bytes 14 to 21, so it is known from length 22 on, whether or not the count
    // can be read.
    EXPECT_EQ(decoded.hasScreenSize, length >= 22);
    IconLayout kept = layout;
    kept.entries.resize(complete);
    ExpectSameLayout(decoded.layout, kept);
  }
}

TEST(SlotCodec, ACountBeyondTheRecordsIsDamageNotAnAllocation) {
  // The count promises 65,535 records and none follows.
  auto bytes = SlotBytes(1024, 768, 0xFFFF).ByteVector();
  auto decoded = DecodeSlotFile(bytes);
  EXPECT_EQ(decoded.status, SlotDecodeStatus::Damaged);
  EXPECT_EQ(decoded.layout.count(), 0);
  // No capacity means that the list was not reserved from the promised count: memory grows with
  // records read, not with a number that the file claims.
  EXPECT_EQ(decoded.layout.entries.capacity(), 0u);

  // Two records where five were promised: both kept.
  auto two = EncodeSlotFile(ThreeEntries(), {1, 1});
  // Offset 22 is the low byte of the count. The high byte is already 0, so the count becomes 5.
  two[22] = std::byte{5};
  // Cuts after the second record, at 24 + 17 + 15 = 56, so the third is gone as a whole and the
  // damage lies in the count alone.
  two.resize(24 + 17 + 15);
  decoded = DecodeSlotFile(two);
  EXPECT_EQ(decoded.status, SlotDecodeStatus::Damaged);
  EXPECT_EQ(decoded.layout.count(), 2);
  ASSERT_EQ(decoded.layout.entries.size(), 2u);
  EXPECT_EQ(LabelText(decoded.layout.entries[1]), "100%");
}

TEST(SlotCodec, IgnoresBytesAfterTheLastRecord) {
  auto bytes = TrashFile();
  // 06 00 would pass for the label length of another record. The count of one has to end the
  // reading, not the end of the data.
  bytes.push_back(std::byte{0x06});
  bytes.push_back(std::byte{0x00});
  const auto decoded = DecodeSlotFile(bytes);
  EXPECT_EQ(decoded.status, SlotDecodeStatus::Complete);
  ExpectSameLayout(decoded.layout, Layout({Entry(std::string("Trash\0", 6), 20, -3)}));
}

namespace {

// A file in memory that hands out at most a few bytes per read, as a slow device may.
class TrickleFile final : public OpenFile {
 public:
  explicit TrickleFile(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(std::span<std::byte> out) override {
    ++reads;
    // At the end the middle term is 0, so a read returns 0 bytes. Before that a full request may
    // get 3 bytes or fewer, so a reader that takes a short read for the end of the file would lose
    // records.
    const std::size_t n = std::min({out.size(), bytes_.size() - position_, std::size_t{3}});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
    position_ += n;
    return n;
  }
  bool Write(std::span<const std::byte>) override { return false; }
  // Refusing to seek means that the stream decoder can only get its bytes in order, from front to
  // back.
  bool Seek(std::uint64_t) override { return false; }
  bool Flush() override { return false; }
  std::optional<LocalTimeStamp> LastWriteTime() override { return std::nullopt; }

  int reads = 0;

 private:
  std::vector<std::byte> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

TEST(BufferedFileSource, GivesTheSameRecordsAcrossShortReadsAndBlockEdges) {
  const IconLayout layout = ThreeEntries();
  const auto bytes = EncodeSlotFile(layout, {800, 600});
  // The small blocks are shorter than a 17-byte record, and 1 and 2 are shorter than a 4-byte
  // coordinate, so fields are split between blocks. Sizes 5 and 7 also exceed the 3 bytes one read
  // gives. The largest block holds the whole 70-byte file.
  for (std::size_t blockSize : {1u, 2u, 5u, 7u, 64u * 1024u}) {
    SCOPED_TRACE("block " + std::to_string(blockSize));
    // Built anew for each block size, since reading moves the position to the end and this file
    // cannot go back.
    TrickleFile file(bytes);
    BufferedFileSource source(file, blockSize);
    const auto decoded = DecodeSlotStream(source);
    EXPECT_EQ(decoded.status, SlotDecodeStatus::Complete);
    ExpectSameLayout(decoded.layout, layout);
  }
}

TEST(SlotCodec, TheScreenSizeIsTwoSignedNumbers) {
  struct Case {
    std::vector<std::byte> bytes;
    std::int32_t width;
    std::int32_t height;
  };
  // The second case reads 80 F8 FF FF as 0xFFFFF880, which is -1920 as a signed number. The lowest
  // value is written as -2147483647 - 1 because 2147483648 does not fit in an int.
  const Case cases[] = {
      {ByteList({0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00}), 1024, 768},
      {ByteList({0x80, 0xF8, 0xFF, 0xFF, 0x28, 0x00, 0x00, 0x00}), -1920, 40},
      {ByteList({0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80}), 2147483647, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // A span of fixed extent requires a source of exactly that size, so each case must hold
    // kScreenSizeBytes bytes.
    const ScreenSize size = DecodeScreenSize(std::span<const std::byte, kScreenSizeBytes>(c.bytes));
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);

    // The whole file's reader takes the same bytes at offset 14.
    auto file = TrashFile();
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + kScreenSizeOffset);
    const auto decoded = DecodeSlotFile(file);
    ASSERT_TRUE(decoded.hasScreenSize);
    EXPECT_EQ(decoded.screenSize.width, c.width);
    EXPECT_EQ(decoded.screenSize.height, c.height);
  }
}

namespace {

// A file in memory that can seek, and remembers the lowest offset that a read began at.
class SeekableFile final : public OpenFile {
 public:
  explicit SeekableFile(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(std::span<std::byte> out) override {
    // Noted before the length is worked out, so a read that gets nothing still counts as an
    // attempt.
    lowestRead = std::min(lowestRead, position_);
    // The inner min keeps the unsigned subtraction from wrapping when a seek went past the end:
    // with no bytes and position 14 the rest is 0, not a huge number.
    const std::size_t n = std::min(out.size(), bytes_.size() - std::min(position_, bytes_.size()));
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
    position_ += n;
    return n;
  }
  bool Write(std::span<const std::byte>) override { return false; }
  bool Seek(std::uint64_t offset) override {
    position_ = static_cast<std::size_t>(offset);
    return true;
  }
  bool Flush() override { return false; }
  std::optional<LocalTimeStamp> LastWriteTime() override { return std::nullopt; }

  // SIZE_MAX stands for no read so far, since the first read at any offset lowers it.
  std::size_t lowestRead = SIZE_MAX;

 private:
  std::vector<std::byte> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

TEST(SlotCodec, TheStoredScreenSizeIsReadFromItsOwnBytesOnly) {
  const auto good = EncodeSlotFile(IconLayout{}, {1280, 1024});
  struct Case {
    std::vector<std::byte> bytes;
    std::optional<ScreenSize> expected;
  };
  // The size ends at offset 21, so 22 bytes suffice and the missing count does not matter. With 21
  // bytes the height lacks its top byte, and no half-read size is given.
  const Case cases[] = {
      {good, ScreenSize{1280, 1024}},
      // The header is not looked at: a wrong one gives the size all the same.
      {Concat({TextBytes("garbage!garbag"), std::vector<std::byte>(good.begin() + 14, good.end())}),
       ScreenSize{1280, 1024}},
      {std::vector<std::byte>(good.begin(), good.begin() + 22), ScreenSize{1280, 1024}},
      // Too short to hold both numbers.
      {std::vector<std::byte>(good.begin(), good.begin() + 21), std::nullopt},
      {std::vector<std::byte>(good.begin(), good.begin() + 14), std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
    SeekableFile file(c.bytes);
    const std::optional<ScreenSize> size = ReadStoredScreenSize(file);
    ASSERT_EQ(size.has_value(), c.expected.has_value());
    if (size) {
      EXPECT_EQ(size->width, c.expected->width);
      EXPECT_EQ(size->height, c.expected->height);
    }
    // Holds for the short files too: the reader seeks first and learns from the read, not from an
    // earlier look at the header, that the bytes are missing.
    EXPECT_EQ(file.lowestRead, kScreenSizeOffset);
  }
}

}  // namespace pelmora
