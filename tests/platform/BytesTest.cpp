// Where a text that ends at a zero byte ends, and numbers stored little-endian, against
// literal bytes.

#include "platform/Bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fakes/ByteList.h"

namespace pelmora {

namespace {

// A second zero follows the x, so a search from the end would give four bytes; stopping at the
// first gives the two before index 2. With no zero at all the whole span is the text, and an empty
// span gives an empty text.
TEST(TextBeforeZero, EndsAtTheFirstZeroByteAndNeverBeyondItsBytes) {
  const std::array<std::byte, 5> terminated = {std::byte{'%'}, std::byte{'\\'}, std::byte{0}, std::byte{'x'},
                                               std::byte{0}};
  EXPECT_EQ(TextBeforeZero(terminated), "%\\");
  const std::array<std::byte, 3> unterminated = {std::byte{0x82}, std::byte{0xB2}, std::byte{'a'}};
  // The literal is in two pieces because a hex escape takes every hex digit after it, so the
  // letter a would otherwise join B2.
  EXPECT_EQ(TextBeforeZero(unterminated),
            "\x82\xB2"
            "a");
  EXPECT_EQ(TextBeforeZero(std::span<const std::byte>{}), "");
}

TEST(TextBeforeZero, TakesTheSameBytesFromTextsAsFromByteSpans) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // The explicit lengths keep the zero bytes inside the strings; built from the literal alone, a
  // string would end before its first zero and the case would test nothing.
  const Case cases[] = {
      {std::string("Trash\0", 6), "Trash"},
      {std::string("a\0b\0", 4), "a"},
      {std::string("\0abc", 4), ""},
      {"no zero", "no zero"},
      {"\x83\x5C\x83\x74", "\x83\x5C\x83\x74"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextBeforeZero(std::string_view(c.bytes)), c.expected);
    EXPECT_EQ(TextBeforeZero(std::as_bytes(std::span(c.bytes))), c.expected);
    EXPECT_EQ(TextBeforeZero(c.bytes.data(), c.bytes.size()), c.expected);
  }
}

TEST(TextBeforeZero, AtAnAddressStopsAtTheLimitOrTheZeroByte) {
  const char text[] = "desktop.ini";
  // The limit counts bytes: 7 ends just before the dot although no zero has been met, and 0 gives
  // an empty text.
  EXPECT_EQ(TextBeforeZero(text, 7), "desktop");
  EXPECT_EQ(TextBeforeZero(text, 0), "");
  // A limit beyond the text's own memory: nothing after its zero byte is read (the
  // sanitizer build would report a read past the allocation).
  const auto exact = std::make_unique<char[]>(3);
  exact[0] = 'O';
  exact[1] = 'K';
  exact[2] = '\0';
  EXPECT_EQ(TextBeforeZero(exact.get(), 259), "OK");
}

TEST(LittleEndian, ReadsTheLeastSignificantByteFirst) {
  struct Case {
    std::vector<std::byte> bytes;
    std::uint64_t expected;
  };
  // The width comes from the number of bytes, and none reads as 0. 04 01 is 4 + 1 * 256 = 260.
  // Four bytes F6 FF FF FF stay 0xFFFFFFF6, without a sign carried into the upper half of the 64
  // bits.
  const Case cases[] = {
      {ByteList({}), 0},
      {ByteList({0x04, 0x01}), 260},
      {ByteList({0x78, 0x56, 0x34, 0x12}), 0x12345678u},
      {ByteList({0xF6, 0xFF, 0xFF, 0xFF}), 0xFFFFFFF6u},
      {ByteList({0x78, 0x56, 0x34, 0x12, 0xF6, 0x7F, 0, 0}), 0x00007FF6'1234'5678ull},
      {ByteList({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0xFFFF'FFFF'FFFF'FFFFull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLittleEndian(c.bytes), c.expected) << c.bytes.size() << " bytes";
  }
}

TEST(LittleEndian, WritesOnlyTheBytesItIsGiven) {
  struct Case {
    std::size_t width;
    std::uint64_t value;
    std::vector<std::byte> expected;
  };
  // A value wider than its field loses its upper bytes: 0xABCD0102 in two bytes is stored as 02
  // 01, and 0x100000028 in four as 28 00 00 00.
  const Case cases[] = {
      {2, 0x0102, ByteList({0x02, 0x01})},
      {2, 0xABCD'0102, ByteList({0x02, 0x01})},
      {4, 0x1'0000'0028ull, ByteList({0x28, 0, 0, 0})},
      {4, 0xFFFFFFF6u, ByteList({0xF6, 0xFF, 0xFF, 0xFF})},
      {8, 0x00007FF6'1234'5678ull, ByteList({0x78, 0x56, 0x34, 0x12, 0xF6, 0x7F, 0, 0})},
  };
  for (const Case& c : cases) {
    // A byte on each side that the write must leave alone.
    std::vector<std::byte> bytes(c.width + 2, std::byte{0xEE});
    WriteLittleEndian(std::span(bytes).subspan(1, c.width), c.value);
    EXPECT_EQ(bytes.front(), std::byte{0xEE}) << c.width;
    EXPECT_EQ(bytes.back(), std::byte{0xEE}) << c.width;
    EXPECT_EQ(std::vector<std::byte>(bytes.begin() + 1, bytes.end() - 1), c.expected) << c.width;
  }
}

TEST(LittleEndian, SignedAndSixteenBitValues) {
  // The reads overlap: bytes 4 to 7 are 00 00 01 00, which is 65536, and bytes 6 to 9 are 01 00 00
  // 80, whose top bit makes the value negative.
  const std::vector<std::byte> bytes = ByteList({0xF6, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80});
  const std::span<const std::byte> view(bytes);
  EXPECT_EQ(ReadInt32(view.first<4>()), -10);
  EXPECT_EQ(ReadInt32(view.subspan<4, 4>()), 65536);
  EXPECT_EQ(ReadInt32(view.subspan<6, 4>()), -2147483647);  // 0x80000001
  const std::array<std::byte, 4> lowest = {std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0x80}};
  EXPECT_EQ(ReadInt32(lowest), std::numeric_limits<std::int32_t>::min());
  // Sixteen-bit values stay unsigned: F6 FF is 65526, not -10.
  EXPECT_EQ(ReadUInt16(view.first<2>()), 0xFFF6u);
  EXPECT_EQ(ReadUInt16(view.last<2>()), 0x8000u);

  for (const std::int32_t value :
       {0, 1, -1, 1024, -1920, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    std::array<std::byte, 4> stored{};
    // The cast keeps the bit pattern, so -1 is written as 0xFFFFFFFF and must read back as -1.
    WriteLittleEndian(stored, static_cast<std::uint32_t>(value));
    EXPECT_EQ(ReadInt32(stored), value);
  }
}

}  // namespace

}  // namespace pelmora
