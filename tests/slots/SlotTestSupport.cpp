/*
 * Builds the bytes and layouts that the slot tests feed in, compares layouts, and reaches past the
 * slot code to write, read, list and date files directly. The file helpers use standard streams
 * and paths, so a test can prepare or inspect a slot without relying on the code it tests.
 */
#include "SlotTestSupport.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/UniqueHandleWin32.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <span>

#include "slots/SlotFolder.h"

namespace pelmora {

// The length comes from the view, so null characters inside the text are kept.
std::vector<std::byte> TextBytes(std::string_view text) {
  const auto bytes = std::as_bytes(std::span(text.data(), text.size()));
  return {bytes.begin(), bytes.end()};
}

std::vector<std::byte> Concat(std::initializer_list<std::vector<std::byte>> parts) {
  std::vector<std::byte> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// No terminating null is added: a caller that wants one passes it within the view, as in "Trash\0"
// with length 6. The UTF-16 label is left unset.
IconEntry Entry(std::string_view storedLabel, std::int32_t x, std::int32_t y) {
  IconEntry entry;
  entry.label.assign(storedLabel.begin(), storedLabel.end());
  entry.x = x;
  entry.y = y;
  return entry;
}

IconLayout Layout(std::vector<IconEntry> entries) {
  IconLayout layout;
  layout.entries = std::move(entries);
  return layout;
}

// The sizes are asserted first because the loop indexes both lists. UTF-16 labels and their flag
// are not compared, so tests that care check them separately.
void ExpectSameLayout(const IconLayout& actual, const IconLayout& expected) {
  ASSERT_EQ(actual.count(), expected.count());
  ASSERT_EQ(actual.entries.size(), expected.entries.size());
  for (std::size_t i = 0; i < expected.entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(actual.entries[i].labelLength(), expected.entries[i].labelLength());
    EXPECT_EQ(actual.entries[i].label, expected.entries[i].label);
    EXPECT_EQ(actual.entries[i].x, expected.entries[i].x);
    EXPECT_EQ(actual.entries[i].y, expected.entries[i].y);
  }
}

// On Windows a name starting with a backslash counts as rooted, and joining it would drop the data
// folder from the path.
std::filesystem::path SlotFolderTest::SlotPath(int slotNumber) const {
  // The program's name without its leading backslash.
  return DataFolderOnDisk() / SlotFileName(slotNumber).substr(1);
}

void SlotFolderTest::WriteBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::vector<std::byte> SlotFolderTest::ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty result, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return TextBytes(std::string_view(chars.data(), chars.size()));
}

std::vector<std::string> SlotFolderTest::NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    names.push_back(item.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

void SlotFolderTest::SetLocalWriteTime(const std::filesystem::path& path, int year, int month, int day, int hour,
                                       int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets the library decide whether daylight saving time applies on that date.
  local.tm_isdst = -1;
#ifdef _WIN32
  // The 32-bit Windows build's time_t is 32 bits wide and cannot hold a time after 2038,
  // and its library sets file times through it: the time goes to the file as a FILETIME.
  const __time64_t when = _mktime64(&local);
  ASSERT_NE(when, -1) << "the local time cannot be held";
  // 100-nanosecond intervals since 1601.
  const auto intervals = static_cast<std::uint64_t>(when + 11644473600LL) * 10000000ULL;
  const FILETIME written{static_cast<DWORD>(intervals), static_cast<DWORD>(intervals >> 32)};
  // OPEN_EXISTING makes a missing file fail the assertion below instead of creating it.
  const UniqueFileHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file);
  // The null arguments leave the creation and last access times as they are.
  ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
#else
  const std::time_t when = std::mktime(&local);
  ASSERT_NE(when, static_cast<std::time_t>(-1));
  std::filesystem::last_write_time(path,
                                   std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
#endif
}

}  // namespace pelmora
