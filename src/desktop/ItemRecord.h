#pragma once

// The list view's item record (LVITEMA) as bytes, laid out for the process that owns the
// list view, and the other plain values that cross into that process. Portable: the
// Win32 layer decides which layout applies and moves the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "desktop/DesktopAccess.h"

namespace pelmora {

// Where the fields that this program uses lie in the item record. The record is taken
// up to and including iIndent, as far as the list view reads or writes it for a text
// request; the text area follows right after it.
struct ItemRecordLayout {
  std::size_t size = 0;
  std::size_t maskOffset = 0;
  std::size_t itemOffset = 0;
  std::size_t subItemOffset = 0;
  std::size_t textOffset = 0;
  // Bytes of the text pointer: a pointer of the list view's process.
  std::size_t textWidth = 0;
  std::size_t textMaxOffset = 0;
};

// The record of a 32-bit process: ten 32-bit fields, the text pointer at offset 20.
inline constexpr ItemRecordLayout kItemRecord32{40, 0, 4, 8, 20, 4, 24};
// The record of a 64-bit process: the text pointer is 8 bytes wide and aligned to 8, so
// it moves to offset 24 and everything after it moves along; lParam is 8 bytes at 40,
// iIndent at 48, and the record is padded to 56.
inline constexpr ItemRecordLayout kItemRecord64{56, 0, 4, 8, 24, 8, 32};

// LVIF_TEXT: only the label is asked for.
inline constexpr std::uint32_t kItemTextMask = 1;

// The position buffer: a point, x then y, signed 32-bit each.
inline constexpr std::size_t kPositionBufferSize = 8;
// The label buffer: a 32-bit record and the 260-byte text area after it.
inline constexpr std::size_t kLabelBufferSize = 300;
// The text capacity that label requests are made with.
inline constexpr std::int32_t kLabelTextCapacity = 260;
// kCopiedLabelBytes (DesktopAccess.h) is what the process-memory way copies of the text
// area each way.
static_assert(kCopiedLabelBytes < static_cast<std::size_t>(kLabelTextCapacity));

// The label that the process-memory way delivers for an item whose text in the system
// code page is this: the bytes before the first zero byte among the first
// kCopiedLabelBytes, which may end inside a double-byte character, as the copy does.
std::string DeliveredLabel(std::string_view text);

// The UTF-16 request (LVM_GETITEMW) on the process-memory way: the same record, and a text
// area of kLabelTextCapacity characters of two bytes each, so that cchTextMax keeps its
// value but now counts characters. A name of up to 259 characters arrives whole; a longer
// one arrives as its first 259, which still give at least 258 whole characters and so at
// least 258 bytes in the system code page: more than the kCopiedLabelBytes that the 8-bit
// label keeps, which is therefore the same as the 8-bit request would have given.
inline constexpr std::size_t kNameBufferSize = 40 + 2 * static_cast<std::size_t>(kLabelTextCapacity);
// A UTF-16 label keeps what the list view's text area holds before its terminating zero.
static_assert(kUtf16LabelUnits == static_cast<std::size_t>(kLabelTextCapacity) - 1);

// The UTF-16 label for a name: its first kUtf16LabelUnits code units, without a high
// surrogate at the cut, whose low half the cut may have taken away.
std::u16string Utf16Label(std::u16string_view name);

enum class ProcessBits { Bits32, Bits64 };

const ItemRecordLayout& ItemRecordFor(ProcessBits bits);

// Bytes to reserve for a buffer that is asked for with size bytes. Sizes that hold an
// item record count it as a 32-bit record; a wider record moves what follows it, so the
// reservation grows by the difference and the text area keeps its size.
std::size_t ReservedSize(std::size_t size, const ItemRecordLayout& record);

// The bytes that an 8-bit label request carries each way: the record and the first
// labelBytes bytes of the text area right after it.
std::size_t LabelRequestBytes(const ItemRecordLayout& record, std::size_t labelBytes);

// Field writers and readers over the record's bytes, little-endian as the platform's.
// Each needs record.size bytes.
void WriteRecordMask(std::span<std::byte> bytes, const ItemRecordLayout& record, std::uint32_t mask);
void WriteRecordItem(std::span<std::byte> bytes, const ItemRecordLayout& record, std::int32_t item);
void WriteRecordSubItem(std::span<std::byte> bytes, const ItemRecordLayout& record, std::int32_t subItem);
void WriteRecordText(std::span<std::byte> bytes, const ItemRecordLayout& record, std::uint64_t address,
                     std::int32_t capacity);
std::uint64_t ReadRecordTextAddress(std::span<const std::byte> bytes, const ItemRecordLayout& record);

// The point that a position request leaves in the first 8 bytes.
IconPoint ReadPoint(std::span<const std::byte> bytes);

// The position request's lParam: the low 16 bits of x, and those of y above them
// (MAKELPARAM); the list view takes each half as a signed 16-bit number.
std::uint32_t PackPosition(std::int32_t x, std::int32_t y);

}  // namespace pelmora

// Where the Win32 code includes this header, the layout of its own process is checked
// against the platform's LVITEMA up to iIndent when it compiles, so that every build of
// the program, the 32-bit one as well, holds its layout to the record it really has.
#if defined(_WIN32) && !defined(PELMORA_PORTABLE_CORE)
#include <windows.h>
#include <commctrl.h>

namespace pelmora {

inline constexpr const ItemRecordLayout& kOwnItemRecord = sizeof(void*) == 8 ? kItemRecord64 : kItemRecord32;
static_assert(offsetof(LVITEMA, mask) == kOwnItemRecord.maskOffset);
static_assert(offsetof(LVITEMA, iItem) == kOwnItemRecord.itemOffset);
static_assert(offsetof(LVITEMA, iSubItem) == kOwnItemRecord.subItemOffset);
static_assert(offsetof(LVITEMA, pszText) == kOwnItemRecord.textOffset);
static_assert(sizeof(LVITEMA::pszText) == kOwnItemRecord.textWidth);
static_assert(offsetof(LVITEMA, cchTextMax) == kOwnItemRecord.textMaxOffset);
// The record is taken up to and including iIndent, padded to the record's alignment.
static_assert((offsetof(LVITEMA, iIndent) + sizeof(int) + alignof(LVITEMA) - 1) / alignof(LVITEMA) * alignof(LVITEMA) ==
              kOwnItemRecord.size);

}  // namespace pelmora
#endif
