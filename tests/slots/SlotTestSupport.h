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
#include "slots/IconLayout.h"
#include "platform/Services.h"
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
// folder, which does not exist yet. Messages and the grid are recorded.
class SlotFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The 8-bit path of the temporary folder, as the program would see it.
  std::string RootText() const { return folder_.Path().string(); }
  const std::filesystem::path& Root() const { return folder_.Path(); }
  std::filesystem::path DataFolder() const { return folder_.Path() / "Data"; }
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
  const TemporaryFolder folder_;
};

}  // namespace pelmora
