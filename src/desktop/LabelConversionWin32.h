#pragma once

// The one conversion a label goes through: a name in UTF-16, as the folder view and the
// list view's UTF-16 answer give it, into the system code page exactly as the list view's
// 8-bit answer would give it. Win32 only.

#include <string>
#include <string_view>

#include "desktop/DesktopAccess.h"
#include "platform/Services.h"

namespace pelmora {

// The label that a list view's 8-bit answer gives for an item whose name is this, on the
// way the NT family reads labels: the name in codePage, the system code page that the
// program was handed, cut to the bytes that cross back from the shell's process. The name
// must be whole, or long enough that its conversion reaches past the cut.
std::string ListViewLabelOf(std::wstring_view name, const CodePage& codePage);

// Both forms of an item's label from its name in UTF-16.
IconLabel LabelOfName(std::wstring_view name, const CodePage& codePage);

}  // namespace pelmora
