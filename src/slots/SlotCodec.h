#pragma once

// The slot file's bytes: an explicit little-endian writer and reader, kept apart from
// the files themselves so that tests and the fuzzer can work in memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Bytes.h"
#include "platform/Services.h"
#include "slots/IconLayout.h"

namespace pelmora {

// Where the header's fields start. Before the version words: the six letters "ZTDATA",
// a zero byte and a filler byte.
inline constexpr std::size_t kVersionWordsOffset = 8;
// The stored screen width; the height follows it.
inline constexpr std::size_t kScreenSizeOffset = 14;
inline constexpr std::size_t kEntryCountOffset = 22;
// Header bytes up to and including the entry count.
inline constexpr std::size_t kSlotHeaderSize = 24;
// Bytes of the stored screen size: the width and the height, signed 32-bit each.
inline constexpr std::size_t kScreenSizeBytes = kEntryCountOffset - kScreenSizeOffset;

// The screen size that the stored width and height bytes hold.
ScreenSize DecodeScreenSize(std::span<const std::byte, kScreenSizeBytes> bytes);

// The screen size stored in an open slot file. Only the width and height bytes are read:
// the header before them is never examined. Empty when the file is too short to hold them.
std::optional<ScreenSize> ReadStoredScreenSize(OpenFile& file);

// Where a decoder takes its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills out as far as bytes remain; returns how many arrived.
  virtual std::size_t Read(std::span<std::byte> out) = 0;
};

// A source over bytes already in memory.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::byte> bytes) : rest_(bytes) {}
  std::size_t Read(std::span<std::byte> out) override;

 private:
  std::span<const std::byte> rest_;
};

// A source that reads an open file in large blocks, so that a file of many small
// records costs few reads.
class BufferedFileSource final : public ByteSource {
 public:
  explicit BufferedFileSource(OpenFile& file, std::size_t blockSize = 64 * 1024) : file_(file), block_(blockSize) {}
  std::size_t Read(std::span<std::byte> out) override;

 private:
  OpenFile& file_;
  std::vector<std::byte> block_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// The slot files' little-endian writer: appends to out.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::byte>& out) : out_(out) {}

  void U8(std::byte value) { out_.push_back(value); }
  void U16(std::uint16_t value) {
    std::array<std::byte, 2> b{};
    WriteLittleEndian(b, value);
    Bytes(b);
  }
  void I32(std::int32_t value) {
    // Two's complement bytes, whatever the host's order.
    std::array<std::byte, 4> b{};
    WriteLittleEndian(b, static_cast<std::uint32_t>(value));
    Bytes(b);
  }
  void Bytes(std::span<const std::byte> bytes) {
    // Byte by byte: GCC 12 takes a range insert into a vector that has to grow for a write
    // past its end (-Warray-bounds, a false alarm).
    for (const std::byte byte : bytes) {
      out_.push_back(byte);
    }
  }

 private:
  std::vector<std::byte>& out_;
};

// The slot files' little-endian reader over a source.
class ByteReader {
 public:
  explicit ByteReader(ByteSource& source) : source_(source) {}

  // Each returns false when the source ended before the value was complete.
  bool Fill(std::span<std::byte> out) { return source_.Read(out) == out.size(); }
  bool U16(std::uint16_t& value) { return Number<2>(value, ReadUInt16); }
  bool I32(std::int32_t& value) { return Number<4>(value, ReadInt32); }

 private:
  template <std::size_t Size, typename Value, typename Decode>
  bool Number(Value& value, Decode decode) {
    std::array<std::byte, Size> bytes{};
    if (!Fill(bytes)) {
      return false;
    }
    value = decode(std::span<const std::byte, Size>(bytes));
    return true;
  }

  ByteSource& source_;
};

enum class SlotDecodeStatus {
  // Every record the count promised arrived, or a good header ended before the count.
  Complete,
  // Bytes 0 to 6 are not "ZTDATA" and a zero byte; nothing was taken from the file.
  BadHeader,
  // The file ends inside the count or before the last promised record is complete;
  // the records before the damage were kept.
  Damaged,
};

struct SlotDecodeResult {
  SlotDecodeStatus status = SlotDecodeStatus::BadHeader;
  // The entries kept.
  IconLayout layout;
  // The stored screen size, when the file is long enough to hold it.
  bool hasScreenSize = false;
  ScreenSize screenSize;
};

// The complete slot file for layout: every entry, with its label bytes as they stand.
std::vector<std::byte> EncodeSlotFile(const IconLayout& layout, ScreenSize screenSize);

SlotDecodeResult DecodeSlotFile(std::span<const std::byte> bytes);
SlotDecodeResult DecodeSlotStream(ByteSource& source);

}  // namespace pelmora
