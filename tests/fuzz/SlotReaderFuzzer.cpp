// Feeds arbitrary bytes to the slot file reader, the UTF-16 labels after the records
// included. Besides the sanitizers' checks, every decoded list must be exactly what the
// bytes hold: written again it reproduces them, and a list that took UTF-16 labels
// reproduces the whole input, block and all.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "slots/IconLayout.h"
#include "slots/SlotCodec.h"
#include "slots/Utf16LabelBlock.h"

namespace pelmora {

namespace {

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

}  // namespace pelmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelmora;
  const auto input = std::as_bytes(std::span(data, size));
  const SlotDecodeResult result = DecodeSlotFileWithLabels(input);
  const IconLayout& layout = result.layout;

  // The entry records read the same with the block as without it.
  const SlotDecodeResult eightBit = DecodeSlotFile(input);
  Require(eightBit.status == result.status && eightBit.layout.count() == layout.count());
  for (std::size_t i = 0; i < layout.entries.size(); ++i) {
    Require(eightBit.layout.entries[i].label == layout.entries[i].label);
  }
  if (!layout.hasUtf16Labels) {
    for (const IconEntry& entry : layout.entries) {
      Require(entry.utf16Label.empty());
    }
  } else {
    Require(result.status == SlotDecodeStatus::Complete);
    std::vector<std::byte> whole = EncodeSlotFile(layout, result.screenSize);
    const std::vector<std::byte> block = EncodeUtf16LabelBlock(layout);
    whole.insert(whole.end(), block.begin(), block.end());
    Require(whole.size() == size);
    Require(std::memcmp(whole.data() + kScreenSizeOffset, data + kScreenSizeOffset, size - kScreenSizeOffset) == 0);
  }

  for (const IconEntry& entry : layout.entries) {
    Require(LabelText(entry).size() <= entry.labelLength());
  }
  if (result.status == SlotDecodeStatus::BadHeader) {
    Require(layout.entries.empty());
    return 0;
  }
  Require(size >= 7 && std::memcmp(data, "ZTDATA", 7) == 0);
  if (!result.hasScreenSize || size < kSlotHeaderSize) {
    Require(layout.entries.empty());
    return 0;
  }

  // The records kept are the bytes from offset 22 on, except the count when records
  // were dropped; the filler and the version words are this program's own.
  const auto encoded = EncodeSlotFile(layout, result.screenSize);
  Require(encoded.size() <= size);
  const std::size_t countOffset = 22;
  Require(std::memcmp(encoded.data() + kScreenSizeOffset, data + kScreenSizeOffset, countOffset - kScreenSizeOffset) ==
          0);
  Require(std::memcmp(encoded.data() + kSlotHeaderSize, data + kSlotHeaderSize, encoded.size() - kSlotHeaderSize) == 0);
  if (result.status == SlotDecodeStatus::Complete) {
    Require(std::memcmp(encoded.data() + countOffset, data + countOffset, 2) == 0);
  }
  return 0;
}
