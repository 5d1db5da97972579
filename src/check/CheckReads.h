#pragma once

// How the checks read a way to the desktop's icons: through the program's own read
// (ReadIcons), so that every answer of the desktop means for a check what it means for
// the save and the load. Portable.

#include "check/CheckRules.h"
#include "desktop/DesktopAccess.h"
#include "desktop/DesktopRead.h"

namespace pelmora::check {

// What the checks read of every item: its place alone, or its place and its label in both
// forms, the bytes being the way's own 8-bit answer (LVM_GETITEMA on the list view):
// same-icons compares them with the label that the program makes from the folder view's
// name.
inline constexpr ItemParts kPlaces = kPositions;
inline constexpr ItemParts kPlacesAndLabels{true, true, true};

// Every item's parts, through the program's own read.
DesktopRead ReadWay(DesktopIcons& way, ItemParts parts);

}  // namespace pelmora::check
