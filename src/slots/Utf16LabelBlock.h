#pragma once

// The labels in UTF-16 that a slot file holds after its last entry record, when the
// system code page could not spell every one of them. A reader of the entry records
// alone (every earlier version of the program) never looks past the last record, so the
// block changes nothing for it.
//
// The block, little-endian, right after the last entry record:
//   8 bytes  kUtf16LabelMagic
//   2 bytes  the number of labels, equal to the entry count
//   then per entry, in entry order:
//     2 bytes         the label's number of UTF-16 code units, C
//     2 * C bytes     the code units, without a terminating zero
// Nothing follows the block.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Services.h"
#include "slots/IconLayout.h"
#include "slots/SlotCodec.h"

namespace pelmora {

// "ZTUTF16" and a zero byte: no earlier file holds anything after its last record, so
// any eight bytes would do; these say what follows to whoever looks at the file.
inline constexpr std::array<std::byte, 8> kUtf16LabelMagic = {std::byte{'Z'}, std::byte{'T'}, std::byte{'U'},
                                                              std::byte{'T'}, std::byte{'F'}, std::byte{'1'},
                                                              std::byte{'6'}, std::byte{0}};

// Whether the 8-bit bytes lost characters of the UTF-16 label: the bytes read back in the
// code page do not give the label again ("?" for a character the code page lacks, "e" for
// "é"). A label whose bytes reach cutBytes was cut on its way to 8 bits; it lost nothing
// when its bytes read back, but for a double-byte character that the cut split, give the
// beginning of the label.
bool LabelLostCharacters(std::string_view bytes, std::u16string_view label, const CodePage& codePage,
                         std::size_t cutBytes);

// Whether the layout needs the block: it holds UTF-16 labels and one of them lost
// characters in its 8-bit form.
bool NeedsUtf16LabelBlock(const IconLayout& layout, const CodePage& codePage, std::size_t cutBytes);

// The block for the layout's entries.
std::vector<std::byte> EncodeUtf16LabelBlock(const IconLayout& layout);

// The slot file for layout (EncodeSlotFile) and, when the layout needs it and a code page
// is given, the block after it. Without a code page no label can be judged, and the slot
// is written as before, without the block.
std::vector<std::byte> EncodeSlotFileWithLabels(const IconLayout& layout, ScreenSize screenSize,
                                                const CodePage* codePage, std::size_t cutBytes);

// Reads what follows the last entry record of a complete decode. Takes the block into the
// layout (utf16Label of every entry, hasUtf16Labels) only when it is whole and agrees with
// the entries: the magic, a count equal to the entry count, every label's code units
// present, and nothing after the last one. Anything else leaves the layout as it was,
// without a word. Returns whether the block was taken.
bool TakeUtf16LabelBlock(ByteSource& rest, IconLayout& layout);

// DecodeSlotStream, then TakeUtf16LabelBlock when the records were complete.
SlotDecodeResult DecodeSlotStreamWithLabels(ByteSource& source);
SlotDecodeResult DecodeSlotFileWithLabels(std::span<const std::byte> bytes);

}  // namespace pelmora
