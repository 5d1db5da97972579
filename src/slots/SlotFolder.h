#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// Slot numbers run from 1 to kSlotCount, slot indexes from 0 to kSlotCount - 1.
inline constexpr int kSlotCount = 100;

// The executable's folder followed by "\Data"; set once at start-up.
extern std::string DataFolderPath;

// "\zt001.ztd" .. "\zt100.ztd" for slot numbers 1 to 100.
std::string SlotFileName(int slotNumber);

// DataFolderPath followed by the file name of slot number slotIndex + 1.
std::string SlotFilePath(int slotIndex);

// Makes sure the data folder exists: 1 when it is there or was made, 0 when it could not
// be made.
int EnsureDataFolder(const std::string& path);

// Tells whether a byte of the system code page starts a double-byte character.
using LeadBytePredicate = bool (*)(unsigned char byte);

// The data folder that belongs to the executable at exePath: the executable's folder,
// kept the way the VCL's ExtractFileDir keeps it, followed by "\Data". A 0x5C byte that
// is the second byte of a double-byte character is no separator; isLeadByte says which
// bytes start such a character (the first form asks the system code page's own,
// IsSystemLeadByte).
std::string DataFolderFor(std::string_view exePath);
std::string DataFolderFor(std::string_view exePath, LeadBytePredicate isLeadByte);

// Sets DataFolderPath to the data folder of the executable at exePath (DataFolderFor);
// the main window calls it once, when it is created.
void SetDataFolderFromExecutable(std::string_view exePath);

}  // namespace pelmora
