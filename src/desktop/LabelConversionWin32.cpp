#include "desktop/LabelConversionWin32.h"

#include <windows.h>

#include "desktop/ItemRecord.h"
#include "platform/Utf16Win32.h"

namespace pelmora {

std::string ListViewLabelOf(std::wstring_view name) {
  return DeliveredLabel(CodePageFromWide(name, CP_ACP));
}

std::u16string ToUtf16Units(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return std::u16string(text.begin(), text.end());
}

IconLabel LabelOfName(std::wstring_view name) {
  return {ListViewLabelOf(name), Utf16Label(ToUtf16Units(name))};
}

std::u16string Win32LabelCodePage::ToUtf16(std::string_view bytes) const {
  return ToUtf16Units(WideFromCodePage(bytes, CP_ACP).value_or(std::wstring()));
}

}  // namespace pelmora
