/*
 * Turns the labels flag into the item parts that ReadIcons then fetches.
 */
#include "check/CheckReads.h"

#include "desktop/DesktopRead.h"

namespace pelmora::check {

DesktopRead ReadWay(DesktopIcons& way, bool labels) {
  return ReadIcons(way, labels ? ItemParts{true, true, true} : kPositions);
}

}  // namespace pelmora::check
