#include "desktop/LabelConversionWin32.h"

#include <windows.h>

#include "desktop/ItemRecord.h"
#include "platform/Utf16Win32.h"

namespace pelmora {

std::string ListViewLabelOf(std::wstring_view name) {
  return DeliveredLabel(CodePageFromWide(name, CP_ACP));
}

IconLabel LabelOfName(std::wstring_view name) {
  return {ListViewLabelOf(name), Utf16Label(ToUtf16Units(name))};
}

}  // namespace pelmora
