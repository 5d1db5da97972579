#include "fakes/RecordingServices.h"

#include <memory>
#include <span>

namespace pelmora {

namespace {

void Note(Journal* journal, std::string entry) {
  if (journal != nullptr) {
    journal->push_back(std::move(entry));
  }
}

}  // namespace

// GoogleTest finds this overload by argument-dependent lookup and prints a failed comparison with
// it.
void PrintTo(const ShownMessage& message, std::ostream* out) {
  *out << "[" << message.caption << "] " << message.text << " (buttons " << static_cast<int>(message.buttons) << ")";
}

void RecordingUser::ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons) {
  Note(journal_, "message");
  messages.push_back({std::string(text), std::string(caption), buttons});
}

ScreenSize RecordingUser::GetScreenSize() {
  Note(journal_, "screen");
  return screen;
}

namespace {

class NotedHold final : public ScreenQuerySetup {
 public:
  explicit NotedHold(Journal* journal) : journal_(journal) { Note(journal_, "hold screen"); }
  ~NotedHold() override { Note(journal_, "release screen"); }
  // A copy would note a second release for one hold.
  NotedHold(const NotedHold&) = delete;
  NotedHold& operator=(const NotedHold&) = delete;

 private:
  // Must outlive the hold, whose destructor still writes to it.
  Journal* journal_;
};

}  // namespace

ScreenQueryScope RecordingUser::HoldScreenQueries() { return std::make_unique<NotedHold>(journal_); }

void RecordingGrid::SetCellText(int column, int row, std::string_view text) {
  Note(journal_, "grid");
  // A repeated write replaces the text but still counts, so writes can exceed the number of cells.
  cells[{column, row}] = std::string(text);
  ++writes;
}

std::optional<std::string> RecordingGrid::Cell(int column, int row) const {
  const auto found = cells.find({column, row});
  // Keeps a cell never written apart from one written with an empty text.
  if (found == cells.end()) {
    return std::nullopt;
  }
  return found->second;
}

namespace {

class ObservedFile final : public OpenFile {
 public:
  ObservedFile(std::unique_ptr<OpenFile> file, ObservedFiles& owner) : file_(std::move(file)), owner_(owner) {}

  std::size_t Read(std::span<std::byte> out) override {
    ++owner_.reads;
    return file_->Read(out);
  }
  bool Write(std::span<const std::byte> data) override {
    if (owner_.failWritesAfter) {
      // With a limit of 10 and 8 bytes written, room is 2: a 5-byte write stores 2 and fails. Once
      // the limit is reached room stays 0, avoiding unsigned wraparound.
      const std::size_t room = *owner_.failWritesAfter > written_ ? *owner_.failWritesAfter - written_ : 0;
      if (data.size() > room) {
        // A full disk: what fits is written, then the write fails.
        file_->Write(data.first(room));
        written_ += room;
        return false;
      }
    }
    written_ += data.size();
    return file_->Write(data);
  }
  bool Seek(std::uint64_t offset) override { return file_->Seek(offset); }
  // When failFlush is set, the platform's flush isn't called at all.
  bool Flush() override { return !owner_.failFlush && file_->Flush(); }
  std::optional<LocalTimeStamp> LastWriteTime() override { return file_->LastWriteTime(); }

 private:
  std::unique_ptr<OpenFile> file_;
  ObservedFiles& owner_;
  // Counted per open file, so each file gets the full limit.
  std::size_t written_ = 0;
};

// The platform's file, observed by owner; null stays null.
std::unique_ptr<OpenFile> Observed(std::unique_ptr<OpenFile> file, ObservedFiles& owner) {
  if (!file) {
    return nullptr;
  }
  return std::make_unique<ObservedFile>(std::move(file), owner);
}

}  // namespace

std::unique_ptr<OpenFile> ObservedFiles::OpenForReading(const std::u16string& path) {
  // Noted before the attempt, so a failed opening is journalled too.
  Note(journal_, "read");
  return Observed(PlatformFileServices().OpenForReading(path), *this);
}

std::unique_ptr<OpenFile> ObservedFiles::CreateForWriting(const std::u16string& path) {
  Note(journal_, "write");
  return Observed(PlatformFileServices().CreateForWriting(path), *this);
}

}  // namespace pelmora
