#include "slots/SlotFile.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "platform/Services.h"
#include "slots/IconLayout.h"
#include "slots/SlotCodec.h"
#include "slots/SlotFolder.h"
#include "slots/Utf16LabelBlock.h"

namespace pelmora {

namespace {

// A name in the data folder that no other slot and no other running copy of the
// program uses at the same time: the slot file's own, with this process's id after it.
std::u16string TemporaryPathFor(const DataFolder& folder, int slotIndex) {
  const std::string processId = std::to_string(CurrentProcessId());
  std::u16string path = SlotFilePath(folder, slotIndex);
  path += u'.';
  path.append(processId.begin(), processId.end());
  path += u".tmp";
  return path;
}

}  // namespace

SlotWrite WriteSlotFile(const DataFolder& folder, int slotIndex, const IconLayout& layout, UserServices& user,
                        const CodePage* codePage, std::size_t labelCutBytes) {
  // The file is tried even where the folder could not be made: that fails as well, and
  // the user learns of both.
  SlotWrite outcome;
  outcome.dataFolderThere = EnsureDataFolder(folder);

  const std::u16string path = SlotFilePath(folder, slotIndex);
  const std::u16string temporary = TemporaryPathFor(folder, slotIndex);

  // The new content goes to a file of its own first: the slot's previous file is
  // replaced only once every byte of the new one is on the disk.
  std::unique_ptr<OpenFile> file = folder.files.CreateForWriting(temporary);
  if (!file) {
    return outcome;
  }
  const std::vector<std::byte> content =
      EncodeSlotFileWithLabels(layout, user.GetScreenSize(), codePage, labelCutBytes);
  const bool written = file->Write(content) && file->Flush();
  // Windows renames no file that is still open.
  file.reset();
  if (!written || !folder.files.MoveReplacing(temporary, path)) {
    folder.files.RemoveFile(temporary);
    return outcome;
  }
  outcome.written = true;
  return outcome;
}

SlotRead ReadSlotFile(const DataFolder& folder, int slotIndex, IconLayout& layout) {
  const std::u16string path = SlotFilePath(folder, slotIndex);
  if (!folder.files.Exists(path)) {
    return SlotRead::Missing;
  }

  SlotDecodeResult result;
  {
    std::unique_ptr<OpenFile> file = folder.files.OpenForReading(path);
    if (!file) {
      return SlotRead::NotOpened;
    }
    BufferedFileSource source(*file);
    result = DecodeSlotStreamWithLabels(source);
  }
  // The file is closed before the caller tells the user anything.

  switch (result.status) {
    case SlotDecodeStatus::BadHeader: return SlotRead::HeaderWrong;
    case SlotDecodeStatus::Damaged:
      // The complete records before the damage are kept for the restore.
      layout = std::move(result.layout);
      return SlotRead::Damaged;
    case SlotDecodeStatus::Complete: break;
  }
  layout = std::move(result.layout);
  return SlotRead::Read;
}

}  // namespace pelmora
