#pragma once

// The Japanese texts that the tests expect the program to show, each written once: UTF-8
// (what the core hands the message box and the grid) and, for the Windows-only tests that
// read the windows, UTF-16. Header-only, so that every test program can read it.

#include <string>

// Each text as a name and \u escapes, with the text itself beside it.
#define PELMORA_EXPECTED_TEXTS(TEXT)                                                                              \
  /* デスクトップのアイコンを読み取れません */                                                 \
  TEXT(kUnreadableDesktop,                                                                                        \
       "\u30c7\u30b9\u30af\u30c8\u30c3\u30d7\u306e\u30a2\u30a4\u30b3\u30f3\u3092"                                 \
       "\u8aad\u307f\u53d6\u308c\u307e\u305b\u3093")                                                              \
  /* デスクトップが応答しません */                                                                   \
  TEXT(kNotAnswering, "\u30c7\u30b9\u30af\u30c8\u30c3\u30d7\u304c\u5fdc\u7b54\u3057\u307e\u305b\u3093")           \
  /* アイコンの自動整列がオンのため、配置を戻せません */                                  \
  TEXT(kAutoArrangeText,                                                                                          \
       "\u30a2\u30a4\u30b3\u30f3\u306e\u81ea\u52d5\u6574\u5217\u304c\u30aa\u30f3\u306e"                           \
       "\u305f\u3081\u3001\u914d\u7f6e\u3092\u623b\u305b\u307e\u305b\u3093")                                      \
  /* エラー */                                                                                                 \
  TEXT(kErrorCaption, "\u30a8\u30e9\u30fc")                                                                       \
  /* 読み取りできないファイルです。 / ヘッダエラー */                                        \
  TEXT(kHeaderText, "\u8aad\u307f\u53d6\u308a\u3067\u304d\u306a\u3044\u30d5\u30a1\u30a4\u30eb\u3067\u3059\u3002") \
  TEXT(kHeaderCaption, "\u30d8\u30c3\u30c0\u30a8\u30e9\u30fc")                                                    \
  /* ファイルの書きこみに失敗しました。 / 書きこみエラー */                               \
  TEXT(kWriteFailedText,                                                                                          \
       "\u30d5\u30a1\u30a4\u30eb\u306e\u66f8\u304d\u3053\u307f\u306b\u5931\u6557"                                 \
       "\u3057\u307e\u3057\u305f\u3002")                                                                          \
  TEXT(kWriteFailedCaption, "\u66f8\u304d\u3053\u307f\u30a8\u30e9\u30fc")                                         \
  /* ファイルの読み込みに失敗しました。 / 読み込みエラー */                               \
  TEXT(kReadFailedText,                                                                                           \
       "\u30d5\u30a1\u30a4\u30eb\u306e\u8aad\u307f\u8fbc\u307f\u306b\u5931\u6557"                                 \
       "\u3057\u307e\u3057\u305f\u3002")                                                                          \
  TEXT(kReadFailedCaption, "\u8aad\u307f\u8fbc\u307f\u30a8\u30e9\u30fc")                                          \
  /* Dataフォルダを作れません */                                                                        \
  TEXT(kCannotMakeDataFolder, "Data\u30d5\u30a9\u30eb\u30c0\u3092\u4f5c\u308c\u307e\u305b\u3093")                 \
  /* ウィンドウズのプラットフォームが不明です / バージョンエラー */                   \
  TEXT(kUnknownPlatformText,                                                                                      \
       "\u30a6\u30a3\u30f3\u30c9\u30a6\u30ba\u306e\u30d7\u30e9\u30c3\u30c8"                                       \
       "\u30d5\u30a9\u30fc\u30e0\u304c\u4e0d\u660e\u3067\u3059")                                                  \
  TEXT(kVersionErrorCaption, "\u30d0\u30fc\u30b8\u30e7\u30f3\u30a8\u30e9\u30fc")                                  \
  /* なし: a slot without a file */                                                                             \
  TEXT(kNone, "\u306a\u3057")

namespace pelmora::expected {

#define PELMORA_UTF8_TEXT(name, text) inline const std::string name = text;
PELMORA_EXPECTED_TEXTS(PELMORA_UTF8_TEXT)
#undef PELMORA_UTF8_TEXT

#ifdef _WIN32
// A wide literal joined to a narrow one is wide: the same escapes, in UTF-16.
namespace utf16 {
#define PELMORA_UTF16_TEXT(name, text) inline const std::wstring name = L"" text;
PELMORA_EXPECTED_TEXTS(PELMORA_UTF16_TEXT)
#undef PELMORA_UTF16_TEXT
}  // namespace utf16
#endif

}  // namespace pelmora::expected
