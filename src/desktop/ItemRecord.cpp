/*
 * Lays out and reads a list view's item record byte by byte, so that a process of either pointer
 * width can be served. A caller picks the layout by ProcessBits and must pass the same one to the
 * size, write and read functions, because the offsets and the text address width come from it.
 * Nothing is kept between calls.
 */
#include "desktop/ItemRecord.h"

#include <cassert>

#include "platform/Bytes.h"

namespace pelmora {

namespace {

// The bytes of a field at offset, width bytes wide.
template <typename Byte>
std::span<Byte> Field(std::span<Byte> bytes, std::size_t offset, std::size_t width) {
  // Checked in debug builds only; elsewhere a span too short for the layout is undefined behaviour
  // in subspan.
  assert(offset + width <= bytes.size());
  return bytes.subspan(offset, width);
}

}  // namespace

const ItemRecordLayout& ItemRecordFor(ProcessBits bits) {
  return bits == ProcessBits::Bits64 ? kItemRecord64 : kItemRecord32;
}

// The cut comes before the search for the zero, so a text without a terminator is still bounded.
std::string DeliveredLabel(std::string_view text) {
  return std::string(TextBeforeZero(text.substr(0, kCopiedLabelBytes)));
}

std::u16string Utf16Label(std::u16string_view name) {
  std::u16string label(name.substr(0, kUtf16LabelUnits));
  // The list view's answer does not say whether it was cut, so a label that fills the
  // text area is treated as cut on either way.
  if (label.size() == kUtf16LabelUnits && label.back() >= 0xD800 && label.back() <= 0xDBFF) {
    // A high surrogate in the last unit has lost its partner to the cut and would be invalid
    // UTF-16 alone.
    label.pop_back();
  }
  return label;
}

std::size_t ReservedSize(std::size_t size, const ItemRecordLayout& record) {
  if (size <= kItemRecord32.size) {
    return size;
  }
  // Swaps the 32-bit record's share for this record's: 100 bytes beyond the former stay 100 beyond
  // the latter. The check above keeps the unsigned subtraction from wrapping.
  return size - kItemRecord32.size + record.size;
}

std::size_t LabelRequestBytes(const ItemRecordLayout& record, std::size_t labelBytes) {
  return record.size + labelBytes;
}

void WriteRecordMask(std::span<std::byte> bytes, const ItemRecordLayout& record, std::uint32_t mask) {
  WriteLittleEndian(Field(bytes, record.maskOffset, 4), mask);
}

void WriteRecordItem(std::span<std::byte> bytes, const ItemRecordLayout& record, std::int32_t item) {
  WriteLittleEndian(Field(bytes, record.itemOffset, 4), static_cast<std::uint32_t>(item));
}

void WriteRecordSubItem(std::span<std::byte> bytes, const ItemRecordLayout& record, std::int32_t subItem) {
  WriteLittleEndian(Field(bytes, record.subItemOffset, 4), static_cast<std::uint32_t>(subItem));
}

void WriteRecordText(std::span<std::byte> bytes, const ItemRecordLayout& record, std::uint64_t address,
                     std::int32_t capacity) {
  WriteLittleEndian(Field(bytes, record.textOffset, record.textWidth), address);
  WriteLittleEndian(Field(bytes, record.textMaxOffset, 4), static_cast<std::uint32_t>(capacity));
}

std::uint64_t ReadRecordTextAddress(std::span<const std::byte> bytes, const ItemRecordLayout& record) {
  return ReadLittleEndian(Field(bytes, record.textOffset, record.textWidth));
}

IconPoint ReadPoint(std::span<const std::byte> bytes) {
  const std::span<const std::byte> point = Field(bytes, 0, kPositionBufferSize);
  return IconPoint{ReadInt32(point.first<4>()), ReadInt32(point.last<4>())};
}

std::uint32_t PackPosition(std::int32_t x, std::int32_t y) {
  // Without the mask a negative x would spill its sign bits into y: (-1, 2) packs to 0x0002FFFF.
  // Coordinates beyond 16 bits wrap.
  const auto low = static_cast<std::uint32_t>(x) & 0xFFFFu;
  const auto high = static_cast<std::uint32_t>(y) & 0xFFFFu;
  return low | (high << 16);
}

}  // namespace pelmora
