#include "desktop/ItemRecord.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace {

void WriteLittleEndian(std::span<std::byte> bytes, std::size_t offset, std::uint64_t value, std::size_t width) {
  assert(offset + width <= bytes.size());
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFFu);
  }
}

std::uint64_t ReadLittleEndian(std::span<const std::byte> bytes, std::size_t offset, std::size_t width) {
  assert(offset + width <= bytes.size());
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
  }
  return value;
}

}  // namespace

const ItemRecordLayout& ItemRecordFor(ProcessBits bits) {
  return bits == ProcessBits::Bits64 ? kItemRecord64 : kItemRecord32;
}

ProcessBits ListViewProcessBits(bool thisIs64Bit, bool thisIsWow64, std::optional<bool> targetIsWow64) {
  if (thisIs64Bit) {
    // A 64-bit program runs on a 64-bit system, where only the 32-bit processes are WOW64.
    return targetIsWow64.value_or(false) ? ProcessBits::Bits32 : ProcessBits::Bits64;
  }
  if (!thisIsWow64) {
    // A 32-bit system has 32-bit processes only.
    return ProcessBits::Bits32;
  }
  return targetIsWow64.value_or(false) ? ProcessBits::Bits32 : ProcessBits::Bits64;
}

std::size_t ReservedSize(std::size_t size, const ItemRecordLayout& record) {
  if (size <= kItemRecord32.size) {
    return size;
  }
  return size - kItemRecord32.size + record.size;
}

std::size_t LabelCopySize(std::size_t size, const ItemRecordLayout& record) {
  return ReservedSize(size, record);
}

void WriteRecordMask(std::span<std::byte> bytes, const ItemRecordLayout& record, std::uint32_t mask) {
  WriteLittleEndian(bytes, record.maskOffset, mask, 4);
}

void WriteRecordItem(std::span<std::byte> bytes, const ItemRecordLayout& record, std::int32_t item) {
  WriteLittleEndian(bytes, record.itemOffset, static_cast<std::uint32_t>(item), 4);
}

void WriteRecordSubItem(std::span<std::byte> bytes, const ItemRecordLayout& record, std::int32_t subItem) {
  WriteLittleEndian(bytes, record.subItemOffset, static_cast<std::uint32_t>(subItem), 4);
}

void WriteRecordText(std::span<std::byte> bytes, const ItemRecordLayout& record, std::uint64_t address,
                     std::int32_t capacity) {
  WriteLittleEndian(bytes, record.textOffset, address, record.textWidth);
  WriteLittleEndian(bytes, record.textMaxOffset, static_cast<std::uint32_t>(capacity), 4);
}

std::uint64_t ReadRecordTextAddress(std::span<const std::byte> bytes, const ItemRecordLayout& record) {
  return ReadLittleEndian(bytes, record.textOffset, record.textWidth);
}

std::string ReadTerminatedText(std::span<const std::byte> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), std::byte{0});
  std::string text;
  text.reserve(static_cast<std::size_t>(end - bytes.begin()));
  std::transform(bytes.begin(), end, std::back_inserter(text),
                 [](std::byte b) { return static_cast<char>(b); });
  return text;
}

IconPoint ReadPoint(std::span<const std::byte> bytes) {
  return IconPoint{static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(bytes, 0, 4))),
                   static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(bytes, 4, 4)))};
}

std::uint32_t PackPosition(std::int32_t x, std::int32_t y) {
  const auto low = static_cast<std::uint32_t>(x) & 0xFFFFu;
  const auto high = static_cast<std::uint32_t>(y) & 0xFFFFu;
  return low | (high << 16);
}
