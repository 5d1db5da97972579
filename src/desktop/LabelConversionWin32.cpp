#include "desktop/LabelConversionWin32.h"

#include <windows.h>

#include <climits>

#include "desktop/ItemRecord.h"

namespace pelmora {

std::string ListViewLabelOf(std::wstring_view name) {
  if (name.empty() || name.size() > INT_MAX) {
    return {};
  }
  const auto length = static_cast<int>(name.size());
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return {};
  }
  std::string text(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, name.data(), length, text.data(), bytes, nullptr, nullptr);
  return DeliveredLabel(text);
}

std::u16string ToUtf16Units(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return std::u16string(text.begin(), text.end());
}

IconLabel LabelOfName(std::wstring_view name) {
  return {ListViewLabelOf(name), Utf16Label(ToUtf16Units(name))};
}

std::u16string Win32LabelCodePage::ToUtf16(std::string_view bytes) const {
  if (bytes.empty() || bytes.size() > INT_MAX) {
    return {};
  }
  const auto length = static_cast<int>(bytes.size());
  const int units = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (units <= 0) {
    return {};
  }
  std::wstring text(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, text.data(), units);
  return ToUtf16Units(text);
}

}  // namespace pelmora
