#include "slots/Utf16LabelBlock.h"

#include <cstdint>
#include <utility>

#include "platform/Bytes.h"

namespace pelmora {

namespace {

bool StartsWith(std::u16string_view text, std::u16string_view beginning) {
  return text.substr(0, beginning.size()) == beginning;
}

}  // namespace

bool LabelLostCharacters(std::string_view bytes, std::u16string_view label, const CodePage& codePage,
                         std::size_t cutBytes) {
  const std::u16string back = codePage.ToUtf16(bytes);
  if (back == label) {
    return false;
  }
  if (bytes.size() < cutBytes) {
    return true;
  }
  // Cut: the bytes spell the label's beginning, or would without the first half of a
  // double-byte character at their end.
  return !StartsWith(label, back) && !StartsWith(label, codePage.ToUtf16(bytes.substr(0, bytes.size() - 1)));
}

bool NeedsUtf16LabelBlock(const IconLayout& layout, const CodePage& codePage, std::size_t cutBytes) {
  if (!layout.hasUtf16Labels) {
    return false;
  }
  for (const IconEntry& entry : layout.entries) {
    if (LabelLostCharacters(LabelText(entry), entry.utf16Label, codePage, cutBytes)) {
      return true;
    }
  }
  return false;
}

std::vector<std::byte> EncodeUtf16LabelBlock(const IconLayout& layout) {
  std::vector<std::byte> block(kUtf16LabelMagic.begin(), kUtf16LabelMagic.end());
  ByteWriter out(block);
  out.U16(layout.count());
  for (const IconEntry& entry : layout.entries) {
    // A label longer than a count can say keeps what the count says.
    const std::u16string_view label = std::u16string_view(entry.utf16Label).substr(0, UINT16_MAX);
    out.U16(static_cast<std::uint16_t>(label.size()));
    for (const char16_t unit : label) {
      out.U16(static_cast<std::uint16_t>(unit));
    }
  }
  return block;
}

std::vector<std::byte> EncodeSlotFileWithLabels(const IconLayout& layout, ScreenSize screenSize,
                                                const CodePage* codePage, std::size_t cutBytes) {
  std::vector<std::byte> file = EncodeSlotFile(layout, screenSize);
  if (codePage != nullptr && NeedsUtf16LabelBlock(layout, *codePage, cutBytes)) {
    const std::vector<std::byte> block = EncodeUtf16LabelBlock(layout);
    file.insert(file.end(), block.begin(), block.end());
  }
  return file;
}

bool TakeUtf16LabelBlock(ByteSource& rest, IconLayout& layout) {
  std::array<std::byte, kUtf16LabelMagic.size()> magic{};
  if (rest.Read(magic) != magic.size() || magic != kUtf16LabelMagic) {
    return false;
  }
  ByteReader in(rest);
  std::uint16_t count = 0;
  if (!in.U16(count) || count != layout.count()) {
    return false;
  }
  // Gathered apart, so that a block that breaks off half-way leaves no label behind.
  std::vector<std::u16string> labels;
  labels.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t units = 0;
    if (!in.U16(units)) {
      return false;
    }
    std::vector<std::byte> bytes(2 * std::size_t{units});
    if (rest.Read(bytes) != bytes.size()) {
      return false;
    }
    std::u16string label(units, u'\0');
    for (std::size_t u = 0; u < units; ++u) {
      label[u] = static_cast<char16_t>(ReadUInt16(std::span<const std::byte, 2>(bytes.data() + 2 * u, 2)));
    }
    labels.push_back(std::move(label));
  }
  // A block with bytes after it is not one this program wrote.
  std::array<std::byte, 1> after{};
  if (rest.Read(after) != 0) {
    return false;
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    layout.entries[i].utf16Label = std::move(labels[i]);
  }
  layout.hasUtf16Labels = true;
  return true;
}

SlotDecodeResult DecodeSlotStreamWithLabels(ByteSource& source) {
  SlotDecodeResult result = DecodeSlotStream(source);
  // Only a file whose records all arrived can hold the block after them; a damaged one
  // is read by its 8-bit labels, as far as it goes.
  if (result.status == SlotDecodeStatus::Complete && result.hasScreenSize) {
    TakeUtf16LabelBlock(source, result.layout);
  }
  return result;
}

SlotDecodeResult DecodeSlotFileWithLabels(std::span<const std::byte> bytes) {
  MemorySource source(bytes);
  return DecodeSlotStreamWithLabels(source);
}

}  // namespace pelmora
