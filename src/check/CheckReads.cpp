#include "check/CheckReads.h"

#include "desktop/DesktopRead.h"

namespace pelmora::check {

DesktopRead ReadWay(DesktopIcons& way, ItemParts parts) { return ReadIcons(way, parts); }

}  // namespace pelmora::check
