/*
 * Turns icon-file text into positioned, labelled icons and supplies a built-in set for a start
 * without a file. Parsing makes one pass, cutting each line off the front of the text, and stops
 * at the first bad one. Icons read before that line stay in the result, so a caller must test the
 * error text first.
 */
#include "standin-desktop/IconFile.h"

#include <windows.h>

#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/Utf16Win32.h"

namespace {

// Requires the number to fill the field: "-5" passes, while "+5", " 5", "5px" and values beyond 32
// bits fail.
bool ParseNumber(std::string_view field, std::int32_t& value) {
  const char* first = field.data();
  const char* last = field.data() + field.size();
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && !field.empty();
}

}  // namespace

IconFileResult ParseIconFile(std::string_view text) {
  IconFileResult result;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  int lineNumber = 0;
  while (!text.empty()) {
    // Skipped lines count too, so an error gives the line's place in the file.
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline needs its own case: npos + 1 wraps to 0, which would remove
    // nothing and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const std::size_t firstTab = line.find('\t');
    const std::size_t secondTab = firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
    StandInIcon icon;
    // For "20<TAB>100<TAB>PC" the tabs are at 2 and 6, so y is the 3 characters from 3.
    if (secondTab == std::string_view::npos || !ParseNumber(line.substr(0, firstTab), icon.x) ||
        !ParseNumber(line.substr(firstTab + 1, secondTab - firstTab - 1), icon.y)) {
      result.error = "line " + std::to_string(lineNumber) + ": expected x<TAB>y<TAB>label with whole numbers x and y";
      return result;
    }
    std::optional<std::wstring> label =
        pelmora::WideFromCodePage(line.substr(secondTab + 1), CP_UTF8, pelmora::InvalidBytes::kRefuse);
    if (!label) {
      result.error = "line " + std::to_string(lineNumber) + ": the label is not UTF-8";
      return result;
    }
    icon.label = *std::move(label);
    result.icons.push_back(std::move(icon));
  }
  return result;
}

// FillListView inserts in this order, so the first entry becomes item 0.
std::vector<StandInIcon> DefaultIcons() {
  // Two columns down the left edge, as a fresh desktop lays them out.
  return {
      {20, 10, L"\u3054\u307f\u7bb1"},  // ごみ箱
      {20, 100, L"PC"},
      {20, 190, L"\u30c9\u30ad\u30e5\u30e1\u30f3\u30c8"},                     // ドキュメント
      {20, 280, L"\u30cd\u30c3\u30c8\u30ef\u30fc\u30af"},                     // ネットワーク
      {20, 370, L"\u30b3\u30f3\u30c8\u30ed\u30fc\u30eb \u30d1\u30cd\u30eb"},  // コントロール パネル
      {20, 460, L"Microsoft Edge"},
      {110, 10, L"\u30e1\u30e2\u5e33"},  // メモ帳
      {110, 100, L"\u5199\u771f"},       // 写真
      {110, 190, L"README.txt"},
      {110, 280, L"\u65b0\u3057\u3044\u30d5\u30a9\u30eb\u30c0\u30fc"},  // 新しいフォルダー
  };
}
