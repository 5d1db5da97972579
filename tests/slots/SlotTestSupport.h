#pragma once

// Shared pieces of the slot tests: recording fakes for the message box and the grid, a
// file-service decorator that counts and fails on request, and a fixture that gives
// every test its own temporary folder as the executable's folder.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slots/IconLayout.h"
#include "platform/Services.h"
#include "slots/SlotListing.h"

// Bytes from a list of values 0..255.
std::vector<std::byte> ByteList(std::initializer_list<int> values);
// Bytes of a text, each char as it stands.
std::vector<std::byte> TextBytes(std::string_view text);
// Joins byte sequences.
std::vector<std::byte> Concat(std::initializer_list<std::vector<std::byte>> parts);

// An entry whose label holds the given bytes as stored; labelLength is their number.
IconEntry Entry(std::string_view storedLabel, std::int32_t x, std::int32_t y);
IconLayout Layout(std::vector<IconEntry> entries);

struct ShownMessage {
  std::string text;
  std::string caption;
  MessageButtons buttons;
  bool operator==(const ShownMessage&) const = default;
};
void PrintTo(const ShownMessage& message, std::ostream* out);

class RecordingUser final : public UserServices {
 public:
  std::vector<ShownMessage> messages;
  ScreenSize screen{1024, 768};

  void ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons) override {
    messages.push_back({std::string(text), std::string(caption), buttons});
  }
  ScreenSize GetScreenSize() override { return screen; }
};

class RecordingGrid final : public SlotGrid {
 public:
  std::map<std::pair<int, int>, std::string> cells;
  int writes = 0;

  void SetCellText(int column, int row, std::string_view text) override {
    cells[{column, row}] = std::string(text);
    ++writes;
  }
  std::optional<std::string> Cell(int column, int row) const;
};

// Passes everything to the platform's own services, counts the reads of open files and
// fails a step when asked to.
class ObservedFiles final : public FileServices {
 public:
  // Writes after this many bytes of one file fail (the bytes before it are written).
  std::optional<std::size_t> failWritesAfter;
  bool failFlush = false;
  bool failReplace = false;
  std::size_t reads = 0;

  bool Exists(const std::string& path) override { return PlatformFileServices().Exists(path); }
  bool FolderEntryExists(const std::string& path) override {
    return PlatformFileServices().FolderEntryExists(path);
  }
  bool MakeFolder(const std::string& path) override { return PlatformFileServices().MakeFolder(path); }
  std::unique_ptr<OpenFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<OpenFile> CreateForWriting(const std::string& path) override;
  bool ReplaceFile(const std::string& from, const std::string& to) override {
    return !failReplace && PlatformFileServices().ReplaceFile(from, to);
  }
  bool RemoveFile(const std::string& path) override { return PlatformFileServices().RemoveFile(path); }
};

void ExpectSameLayout(const IconLayout& actual, const IconLayout& expected);

// The executable's folder is a fresh temporary folder; DataFolderPath is its "Data"
// folder, which does not exist yet. Messages and the grid are recorded.
class SlotFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The 8-bit path of the temporary folder, as the program would see it.
  std::string RootText() const { return root_.string(); }
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path DataFolder() const { return root_ / "Data"; }
  std::filesystem::path SlotPath(int slotNumber) const;

  static void WriteBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes);
  static std::vector<std::byte> ReadBytes(const std::filesystem::path& path);
  // File names in a folder, sorted.
  static std::vector<std::string> NamesIn(const std::filesystem::path& folder);
  // Sets a file's time of last writing to a local date and time.
  static void SetLocalWriteTime(const std::filesystem::path& path, int year, int month, int day, int hour,
                                int minute, int second);

  RecordingUser user_;
  RecordingGrid grid_;
  ObservedFiles files_;

 private:
  std::filesystem::path root_;
};
