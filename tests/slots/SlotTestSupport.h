#pragma once

// Shared pieces of the slot tests: byte and layout builders, and a fixture that gives
// every test its own temporary folder as the executable's folder, with the recording
// services in place.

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

#include "fakes/ByteList.h"
#include "fakes/RecordingServices.h"
#include "fakes/TemporaryFolder.h"
#include "platform/Services.h"
#include "slots/IconLayout.h"
#include "slots/SlotFile.h"
#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"

namespace pelmora {

// Bytes of a text, each char as it stands.
std::vector<std::byte> TextBytes(std::string_view text);
// Joins byte sequences.
std::vector<std::byte> Concat(std::initializer_list<std::vector<std::byte>> parts);

// An entry whose label holds the given bytes as stored; labelLength is their number.
IconEntry Entry(std::string_view storedLabel, std::int32_t x, std::int32_t y);
IconLayout Layout(std::vector<IconEntry> entries);

void ExpectSameLayout(const IconLayout& actual, const IconLayout& expected);

// The executable's folder is a fresh temporary folder; DataFolderPath is its "Data"
// folder, which does not exist yet. Messages and the grid are recorded; layout_ is what
// Write writes and Read fills.
class SlotFolderTest : public ::testing::Test {
 protected:
  // The data folder as the slot code is handed it.
  pelmora::DataFolder Slots() { return {files_, DataFolderPath}; }
  SlotWrite Write(int slotIndex) { return WriteSlotFile(Slots(), slotIndex, layout_, user_, nullptr, 0); }
  SlotRead Read(int slotIndex) { return ReadSlotFile(Slots(), slotIndex, layout_); }

  // The path of the temporary folder, as the program would see it.
  std::u16string RootText() const { return folder_.Path().u16string(); }
  const std::filesystem::path& Root() const { return folder_.Path(); }
  std::filesystem::path DataFolderOnDisk() const { return folder_.Path() / "Data"; }
  std::filesystem::path SlotPath(int slotNumber) const;

  static void WriteBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes);
  static std::vector<std::byte> ReadBytes(const std::filesystem::path& path);
  // File names in a folder, sorted.
  static std::vector<std::string> NamesIn(const std::filesystem::path& folder);
  // Sets a file's time of last writing to a local date and time.
  static void SetLocalWriteTime(const std::filesystem::path& path, int year, int month, int day, int hour, int minute,
                                int second);

 private:
  const TemporaryFolder folder_;

 protected:
  RecordingUser user_;
  RecordingGrid grid_;
  ObservedFiles files_;
  std::u16string DataFolderPath = RootText() + u"\\Data";
  IconLayout layout_;
};

}  // namespace pelmora
