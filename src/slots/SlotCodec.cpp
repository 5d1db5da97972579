#include "slots/SlotCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/Version.h"

namespace pelmora {

namespace {

constexpr std::array<char, 6> kMagic = {'Z', 'T', 'D', 'A', 'T', 'A'};
// The byte after the magic's terminating zero: the letter z.
constexpr std::byte kMagicFiller{0x7A};
// The program's version, stored as three words.
constexpr std::array<std::uint16_t, 3> kVersionWords = {PELMORA_VERSION_MAJOR, PELMORA_VERSION_MINOR,
                                                        PELMORA_VERSION_PATCH};

}  // namespace

ScreenSize DecodeScreenSize(std::span<const std::byte, kScreenSizeBytes> bytes) {
  return ScreenSize{ReadInt32(bytes.first<4>()), ReadInt32(bytes.last<4>())};
}

std::optional<ScreenSize> ReadStoredScreenSize(OpenFile& file) {
  std::array<std::byte, kScreenSizeBytes> bytes{};
  if (!file.Seek(kScreenSizeOffset) || file.Read(bytes) != bytes.size()) {
    return std::nullopt;
  }
  return DecodeScreenSize(bytes);
}

std::size_t MemorySource::Read(std::span<std::byte> out) {
  const std::size_t n = std::min(out.size(), rest_.size());
  std::copy_n(rest_.begin(), n, out.begin());
  rest_ = rest_.subspan(n);
  return n;
}

std::size_t BufferedFileSource::Read(std::span<std::byte> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (begin_ == end_) {
      begin_ = 0;
      end_ = file_.Read(block_);
      if (end_ == 0) {
        break;
      }
    }
    const std::size_t n = std::min(out.size() - done, end_ - begin_);
    std::copy_n(block_.begin() + static_cast<std::ptrdiff_t>(begin_), n,
                out.begin() + static_cast<std::ptrdiff_t>(done));
    begin_ += n;
    done += n;
  }
  return done;
}

std::vector<std::byte> EncodeSlotFile(const IconLayout& layout, ScreenSize screenSize) {
  std::size_t size = kSlotHeaderSize;
  for (const IconEntry& entry : layout.entries) {
    size += 10 + entry.label.size();
  }
  std::vector<std::byte> bytes;
  bytes.reserve(size);

  ByteWriter out(bytes);
  for (char letter : kMagic) {
    out.U8(static_cast<std::byte>(letter));
  }
  out.U8(std::byte{0});
  out.U8(kMagicFiller);
  for (std::uint16_t word : kVersionWords) {
    out.U16(word);
  }
  out.I32(screenSize.width);
  out.I32(screenSize.height);
  out.U16(layout.count());
  for (const IconEntry& entry : layout.entries) {
    out.U16(entry.labelLength());
    out.Bytes(std::as_bytes(std::span(entry.label)));
    out.I32(entry.x);
    out.I32(entry.y);
  }
  return bytes;
}

SlotDecodeResult DecodeSlotFile(std::span<const std::byte> bytes) {
  MemorySource source(bytes);
  return DecodeSlotStream(source);
}

SlotDecodeResult DecodeSlotStream(ByteSource& source) {
  SlotDecodeResult result;
  ByteReader in(source);

  // The magic is compared as a zero-terminated text: six letters and the zero byte.
  // Byte 7 is read with it and not looked at.
  std::array<std::byte, kVersionWordsOffset> magic{};
  const std::size_t got = source.Read(magic);
  if (got < kMagic.size() + 1 || std::memcmp(magic.data(), kMagic.data(), kMagic.size()) != 0 ||
      magic[kMagic.size()] != std::byte{0}) {
    result.status = SlotDecodeStatus::BadHeader;
    return result;
  }
  result.status = SlotDecodeStatus::Complete;
  if (got < magic.size()) {
    return result;
  }

  // The version words are read past and never examined.
  std::array<std::byte, kScreenSizeOffset - kVersionWordsOffset> versionWords{};
  std::array<std::byte, kScreenSizeBytes> screen{};
  if (!in.Fill(versionWords) || !in.Fill(screen)) {
    return result;
  }
  result.hasScreenSize = true;
  result.screenSize = DecodeScreenSize(screen);

  // A file that ends right before the count holds an empty list; one that ends inside
  // it is damaged.
  std::array<std::byte, kSlotHeaderSize - kEntryCountOffset> countBytes{};
  const std::size_t countGot = source.Read(countBytes);
  if (countGot == 0) {
    return result;
  }
  if (countGot < countBytes.size()) {
    result.status = SlotDecodeStatus::Damaged;
    return result;
  }
  const std::uint16_t count = ReadUInt16(countBytes);

  // The count is not trusted with an allocation: the list grows as records arrive.
  IconLayout& layout = result.layout;
  for (std::uint16_t i = 0; i < count; ++i) {
    IconEntry entry;
    std::uint16_t labelLength = 0;
    if (!in.U16(labelLength)) {
      result.status = SlotDecodeStatus::Damaged;
      break;
    }
    // At most 65,535 bytes, whatever the file holds; the label is dropped below unless
    // every one of them arrived.
    entry.label.resize(labelLength);
    if (!in.Fill(std::as_writable_bytes(std::span(entry.label))) || !in.I32(entry.x) || !in.I32(entry.y)) {
      result.status = SlotDecodeStatus::Damaged;
      break;
    }
    layout.entries.push_back(std::move(entry));
  }
  return result;
}

}  // namespace pelmora
