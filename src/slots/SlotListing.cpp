#include "slots/SlotListing.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "slots/SlotCodec.h"
#include "slots/SlotFolder.h"

namespace pelmora {

namespace {

// "なし"
constexpr const char* kNoFile = "\u306A\u3057";

// The stored screen size as column 2 shows it; empty when the file is too short to hold it.
std::string StoredScreenSizeText(OpenFile& file) {
  const std::optional<ScreenSize> size = ReadStoredScreenSize(file);
  if (!size) {
    return {};
  }
  return FormatScreenSize(size->width, size->height);
}

}  // namespace

std::string FormatSlotTime(const LocalTimeStamp& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%d/%02d/%02d  %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  return text;
}

std::string FormatScreenSize(std::int32_t width, std::int32_t height) {
  // The multiplication sign "×" joins the two numbers.
  char text[64];
  std::snprintf(text, sizeof text, "%4d\u00D7%4d", static_cast<int>(width), static_cast<int>(height));
  return text;
}

void RefreshSlotList(const DataFolder& folder, SlotGrid& grid) {
  for (int n = 1; n <= kSlotCount; ++n) {
    const std::u16string path = SlotFilePath(folder, n - 1);
    if (!folder.files.Exists(path)) {
      grid.SetCellText(kDateColumn, n, kNoFile);
      continue;
    }
    std::string timeText;
    std::string sizeText;
    {
      std::unique_ptr<OpenFile> file = folder.files.OpenForReading(path);
      if (!file) {
        // A folder under the slot's name or a file locked elsewhere: the row stays as it was.
        continue;
      }
      if (const auto time = file->LastWriteTime()) {
        timeText = FormatSlotTime(*time);
      }
      sizeText = StoredScreenSizeText(*file);
    }
    grid.SetCellText(kDateColumn, n, timeText);
    grid.SetCellText(kSizeColumn, n, sizeText);
  }
}

}  // namespace pelmora
