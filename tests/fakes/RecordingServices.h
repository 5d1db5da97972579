#pragma once

// Recording stand-ins for the message box, the screen, the files and the slot grid. Each
// one keeps what it was asked; given a journal, each also writes its calls there, so that
// a test can check the order of everything the code under test did:
//   "message", "screen", "hold screen", "release screen" (RecordingUser), "read", "write"
//   (ObservedFiles), "grid" (RecordingGrid).

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Services.h"
#include "slots/SlotListing.h"

namespace pelmora {

using Journal = std::vector<std::string>;

struct ShownMessage {
  std::string text;
  std::string caption;
  MessageButtons buttons = MessageButtons::Ok;
  bool operator==(const ShownMessage&) const = default;
};
void PrintTo(const ShownMessage& message, std::ostream* out);

class RecordingUser final : public UserServices {
 public:
  explicit RecordingUser(Journal* journal = nullptr) : journal_(journal) {}

  std::vector<ShownMessage> messages;
  ScreenSize screen{1024, 768};

  void ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons) override;
  ScreenSize GetScreenSize() override;
  // Notes the hold, and its end when the scope goes.
  ScreenQueryScope HoldScreenQueries() override;

 private:
  Journal* journal_;
};

class RecordingGrid final : public SlotGrid {
 public:
  explicit RecordingGrid(Journal* journal = nullptr) : journal_(journal) {}

  std::map<std::pair<int, int>, std::string> cells;
  int writes = 0;

  void SetCellText(int column, int row, std::string_view text) override;
  // A cell's text, or nothing when it was never written.
  std::optional<std::string> Cell(int column, int row) const;

 private:
  Journal* journal_;
};

// Passes everything to the platform's own files, counts the reads of open files, notes
// every opening of a file, and fails a step when asked to.
class ObservedFiles final : public FileServices {
 public:
  explicit ObservedFiles(Journal* journal = nullptr) : journal_(journal) {}

  // Writes after this many bytes of one file fail (the bytes before it are written).
  std::optional<std::size_t> failWritesAfter;
  bool failFlush = false;
  bool failReplace = false;
  std::size_t reads = 0;

  bool Exists(const std::u16string& path) override { return PlatformFileServices().Exists(path); }
  bool FolderEntryExists(const std::u16string& path) override { return PlatformFileServices().FolderEntryExists(path); }
  bool MakeFolder(const std::u16string& path) override { return PlatformFileServices().MakeFolder(path); }
  std::unique_ptr<OpenFile> OpenForReading(const std::u16string& path) override;
  std::unique_ptr<OpenFile> CreateForWriting(const std::u16string& path) override;
  bool MoveReplacing(const std::u16string& from, const std::u16string& to) override {
    return !failReplace && PlatformFileServices().MoveReplacing(from, to);
  }
  bool RemoveFile(const std::u16string& path) override { return PlatformFileServices().RemoveFile(path); }

 private:
  Journal* journal_;
};

}  // namespace pelmora
