#pragma once

// The one read of the desktop's icons that the save, the load and the testers' check all
// go through: the item count as they take it, one loop over the items for each part
// (InItemLoop), and what every answer of the desktop means for the read. Portable: it
// works over DesktopIcons, on either way to the icons.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopAccess.h"

namespace pelmora {

// The item count as every reader takes it: the low 16 bits of the desktop's answer (the
// width of a slot file's entry count), so that 65,536 items read as none and 65,537 as
// one.
std::uint16_t CutItemCount(std::int64_t count);

// The desktop's item count, cut (CutItemCount). A count that the desktop refused is no
// count at all: this way cannot serve the command (Unsupported), which then starts again
// on the desktop's other way.
DesktopAnswer<std::uint16_t> CountIcons(DesktopIcons& way);

// Whether the desktop leaves its icons where they are put (Done) or puts every moved
// icon straight back into its sorted place (ArrangesItself); NoAnswer or Unsupported when
// it did not tell, a refused question being Unsupported as for the count.
Reply ArrangementOf(DesktopIcons& way);

// What a read asks of every item: its position, its label (in both forms where the way
// gives both: GetIconLabelAndName), and, with labels, the way's own 8-bit answer for the
// bytes instead of the label made from the UTF-16 name: one more request per item, which
// only the check makes, to compare the two.
struct ItemParts {
  bool positions = false;
  bool labels = false;
  bool eightBitAnswers = false;
};
inline constexpr ItemParts kPositions{true, false, false};
inline constexpr ItemParts kLabels{false, true, false};
inline constexpr ItemParts kPositionsAndLabels{true, true, false};

struct ReadItem {
  // False when the desktop refused one of the item's requests: the item went away while
  // it was read.
  bool there = false;
  IconPoint at;
  // The label's bytes before its zero byte, in the system code page.
  std::string bytes;
  std::optional<std::u16string> utf16;
};

// Every item of one read in item order, or how the read ended.
struct DesktopRead {
  // Done: every item was asked for everything, and at least one of them is there (or
  // there were none). NoAnswer or Unsupported: a request ended the read (an item that
  // went away does not). Unreadable: a loop's requests could not be had while there were
  // items (the list view's buffer could not be made), or the desktop refused every item
  // it reported: such requests cannot have reached it.
  Reply reply = Reply::Done;
  // Empty unless the read is Done.
  std::vector<ReadItem> items;
};

// Reads items 0 .. itemCount - 1: first every position in the position loop, then every
// label in the label loop, each loop run also when there are no items, as for any other
// desktop.
DesktopRead ReadItems(DesktopIcons& way, std::uint16_t itemCount, ItemParts parts);

// The count (CountIcons), then the items (ReadItems).
DesktopRead ReadIcons(DesktopIcons& way, ItemParts parts);

}  // namespace pelmora
