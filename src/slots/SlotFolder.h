#pragma once

#include <string>
#include <string_view>

#include "platform/Services.h"

namespace pelmora {

// Slot numbers run from 1 to kSlotCount, slot indexes from 0 to kSlotCount - 1.
inline constexpr int kSlotCount = 100;

// The data folder (the executable's folder followed by "\Data", DataFolderPath) and the
// file services that reach it.
struct DataFolder {
  FileServices& files;
  std::u16string path;
};

// "\zt001.ztd" .. "\zt100.ztd" for slot numbers 1 to 100.
std::u16string SlotFileName(int slotNumber);

// The data folder's path followed by the file name of slot number slotIndex + 1.
std::u16string SlotFilePath(const DataFolder& folder, int slotIndex);

// Whether the data folder is there, or was made.
bool EnsureDataFolder(const DataFolder& folder);

// The data folder that belongs to the executable at exePath: the executable's folder,
// kept the way the VCL's ExtractFileDir keeps it, followed by "\Data". In UTF-16 no
// character's second half is a backslash, so every backslash separates.
std::u16string DataFolderFor(std::u16string_view exePath);

}  // namespace pelmora
