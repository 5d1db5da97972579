#include "slots/SlotFile.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "desktop/ItemRecord.h"
#include "slots/IconLayout.h"
#include "platform/Services.h"
#include "slots/SlotCodec.h"
#include "slots/SlotFolder.h"
#include "slots/Utf16LabelBlock.h"

namespace pelmora {

namespace {

void ShowWriteFailure() {
  // "ファイルの書きこみに失敗しました。" / "書きこみエラー"
  User().ShowMessage(
      "\u30D5\u30A1\u30A4\u30EB\u306E\u66F8\u304D\u3053\u307F\u306B\u5931\u6557\u3057\u307E\u3057\u305F\u3002",
      "\u66F8\u304D\u3053\u307F\u30A8\u30E9\u30FC", MessageButtons::OkCancel);
}

void ShowReadFailure() {
  // "ファイルの読み込みに失敗しました。" / "読み込みエラー"
  User().ShowMessage(
      "\u30D5\u30A1\u30A4\u30EB\u306E\u8AAD\u307F\u8FBC\u307F\u306B\u5931\u6557\u3057\u307E\u3057\u305F\u3002",
      "\u8AAD\u307F\u8FBC\u307F\u30A8\u30E9\u30FC", MessageButtons::OkCancel);
}

void ShowHeaderFailure() {
  // "読み取りできないファイルです。" / "ヘッダエラー"
  User().ShowMessage(
      "\u8AAD\u307F\u53D6\u308A\u3067\u304D\u306A\u3044\u30D5\u30A1\u30A4\u30EB\u3067\u3059\u3002",
      "\u30D8\u30C3\u30C0\u30A8\u30E9\u30FC", MessageButtons::OkCancel);
}

// A name in the data folder that no other slot and no other running copy of the
// program uses at the same time.
std::string TemporaryPathFor(int slotIndex) {
  char name[48];
  std::snprintf(name, sizeof name, "\\~zt%03d.%lu.tmp", slotIndex + 1,
                static_cast<unsigned long>(CurrentProcessId()));
  return DataFolderPath + name;
}

}  // namespace

void WriteSlotFile(int slotIndex) {
  // A failure here shows its own message; opening the file below then fails as well
  // and says so too.
  EnsureDataFolder(DataFolderPath);

  const std::string path = SlotFilePath(slotIndex);
  const std::string temporary = TemporaryPathFor(slotIndex);

  // The new content goes to a file of its own first: the slot's previous file is
  // replaced only once every byte of the new one is on the disk.
  std::unique_ptr<OpenFile> file = Files().CreateForWriting(temporary);
  if (!file) {
    ShowWriteFailure();
    return;
  }
  // Labels reach at most kCopiedLabelBytes bytes on the way that reads names in UTF-16.
  const std::vector<std::byte> content =
      EncodeSlotFileWithLabels(CurrentLayout, User().GetScreenSize(), SystemLabelCodePage(), kCopiedLabelBytes);
  const bool written = file->Write(content) && file->Flush();
  // Windows renames no file that is still open.
  file.reset();
  if (!written || !Files().MoveReplacing(temporary, path)) {
    Files().RemoveFile(temporary);
    ShowWriteFailure();
  }
}

void ReadSlotFile(int slotIndex) {
  const std::string path = SlotFilePath(slotIndex);
  if (!Files().Exists(path)) {
    return;
  }

  SlotDecodeResult result;
  {
    std::unique_ptr<OpenFile> file = Files().OpenForReading(path);
    if (!file) {
      ShowReadFailure();
      return;
    }
    BufferedFileSource source(*file);
    result = DecodeSlotStreamWithLabels(source);
  }
  // The file is closed before any message is shown.

  switch (result.status) {
    case SlotDecodeStatus::BadHeader:
      ShowHeaderFailure();
      return;
    case SlotDecodeStatus::Damaged:
      // The complete records before the damage are kept for the restore.
      CurrentLayout = std::move(result.layout);
      ShowReadFailure();
      return;
    case SlotDecodeStatus::Complete:
      CurrentLayout = std::move(result.layout);
      return;
  }
}

}  // namespace pelmora
