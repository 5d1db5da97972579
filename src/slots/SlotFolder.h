#pragma once

#include <string>

// The executable's folder followed by "\Data"; set once at start-up.
extern std::string DataFolderPath;

// "\zt001.ztd" .. "\zt100.ztd" for slot numbers 1 to 100.
std::string SlotFileName(int slotNumber);

// DataFolderPath followed by the file name of slot number slotIndex + 1.
std::string SlotFilePath(int slotIndex);

// Makes sure the data folder exists: 1 when it is there or was made, 0 (after a
// message) when it could not be made.
int EnsureDataFolder(const std::string& path);
