/*
 * Derives both label forms separately from the same UTF-16 name, each with its own cut.
 */
#include "desktop/LabelConversionWin32.h"

#include "desktop/ItemRecord.h"
#include "platform/Utf16Win32.h"

namespace pelmora {

std::string ListViewLabelOf(std::wstring_view name, const CodePage& codePage) {
  // Conversion comes first because the cut counts code-page bytes, not characters.
  return DeliveredLabel(codePage.FromUtf16(ToUtf16Units(name)));
}

IconLabel LabelOfName(std::wstring_view name, const CodePage& codePage) {
  return {ListViewLabelOf(name, codePage), Utf16Label(ToUtf16Units(name))};
}

}  // namespace pelmora
