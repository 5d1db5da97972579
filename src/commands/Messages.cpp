#include "commands/Messages.h"

#include <cstddef>
#include <iterator>

namespace pelmora {

namespace {

// In the order of Failure, then the exception display's two.
constexpr UserMessage kMessages[] = {
    // ウィンドウズのプラットフォームが不明です / バージョンエラー
    {"\u30a6\u30a3\u30f3\u30c9\u30a6\u30ba\u306e\u30d7\u30e9\u30c3\u30c8\u30d5\u30a9\u30fc\u30e0"
     "\u304c\u4e0d\u660e\u3067\u3059",
     "\u30d0\u30fc\u30b8\u30e7\u30f3\u30a8\u30e9\u30fc", MessageButtons::OkCancel},
    // Dataフォルダを作れません / エラー
    {"Data\u30d5\u30a9\u30eb\u30c0\u3092\u4f5c\u308c\u307e\u305b\u3093", "\u30a8\u30e9\u30fc", MessageButtons::Ok},
    // ファイルの書きこみに失敗しました。 / 書きこみエラー
    {"\u30d5\u30a1\u30a4\u30eb\u306e\u66f8\u304d\u3053\u307f\u306b\u5931\u6557\u3057\u307e\u3057\u305f\u3002",
     "\u66f8\u304d\u3053\u307f\u30a8\u30e9\u30fc", MessageButtons::OkCancel},
    // 読み取りできないファイルです。 / ヘッダエラー
    {"\u8aad\u307f\u53d6\u308a\u3067\u304d\u306a\u3044\u30d5\u30a1\u30a4\u30eb\u3067\u3059\u3002",
     "\u30d8\u30c3\u30c0\u30a8\u30e9\u30fc", MessageButtons::OkCancel},
    // ファイルの読み込みに失敗しました。 / 読み込みエラー
    {"\u30d5\u30a1\u30a4\u30eb\u306e\u8aad\u307f\u8fbc\u307f\u306b\u5931\u6557\u3057\u307e\u3057\u305f\u3002",
     "\u8aad\u307f\u8fbc\u307f\u30a8\u30e9\u30fc", MessageButtons::OkCancel},
    // デスクトップのアイコンを読み取れません / エラー
    {"\u30c7\u30b9\u30af\u30c8\u30c3\u30d7\u306e\u30a2\u30a4\u30b3\u30f3\u3092\u8aad\u307f\u53d6\u308c\u307e\u305b"
     "\u3093",
     "\u30a8\u30e9\u30fc", MessageButtons::Ok},
    // デスクトップが応答しません / エラー
    {"\u30c7\u30b9\u30af\u30c8\u30c3\u30d7\u304c\u5fdc\u7b54\u3057\u307e\u305b\u3093", "\u30a8\u30e9\u30fc",
     MessageButtons::Ok},
    // アイコンの自動整列がオンのため、配置を戻せません / エラー
    {"\u30a2\u30a4\u30b3\u30f3\u306e\u81ea\u52d5\u6574\u5217\u304c\u30aa\u30f3\u306e\u305f\u3081\u3001\u914d\u7f6e"
     "\u3092\u623b\u305b\u307e\u305b\u3093",
     "\u30a8\u30e9\u30fc", MessageButtons::Ok},
    // エラーが発生したため、処理を中止しました。 / Pelmora
    {"\u30a8\u30e9\u30fc\u304c\u767a\u751f\u3057\u305f\u305f\u3081\u3001\u51e6\u7406\u3092\u4e2d\u6b62\u3057"
     "\u307e\u3057\u305f\u3002",
     "Pelmora", MessageButtons::Ok},
    // 不明なエラーです。 / Pelmora
    {"\u4e0d\u660e\u306a\u30a8\u30e9\u30fc\u3067\u3059\u3002", "Pelmora", MessageButtons::Ok},
};

constexpr std::size_t kFailureCount = static_cast<std::size_t>(Failure::DesktopArrangesItself) + 1;
static_assert(std::size(kMessages) == kFailureCount + 2);

}  // namespace

// The reference points into the constant table, so it stays valid after the call. The index is not
// checked: failure must be a named enumerator.
const UserMessage& MessageFor(Failure failure) { return kMessages[static_cast<std::size_t>(failure)]; }

const UserMessage& ErrorDisplayMessage() { return kMessages[kFailureCount]; }

const UserMessage& UnknownErrorMessage() { return kMessages[kFailureCount + 1]; }

std::span<const UserMessage> EveryMessage() { return kMessages; }

std::string ErrorDisplayText(std::string_view detail) {
  std::string text(ErrorDisplayMessage().text);
  if (!detail.empty()) {
    // 詳細:
    text += "\r\n\r\n\u8a73\u7d30: ";
    text += detail;
  }
  return text;
}

// Returns nothing, so a caller cannot learn which button closed an OkCancel message.
void Tell(UserServices& user, Failure failure) {
  const UserMessage& message = MessageFor(failure);
  user.ShowMessage(message.text, message.caption, message.buttons);
}

}  // namespace pelmora
