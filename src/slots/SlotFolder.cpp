#include "slots/SlotFolder.h"

#include <cstddef>
#include <cstdio>
#include <optional>

namespace pelmora {

std::string SlotFileName(int slotNumber) {
  char name[32];
  std::snprintf(name, sizeof name, "\\zt%03d.ztd", slotNumber);
  return name;
}

std::string SlotFilePath(const DataFolder& folder, int slotIndex) { return folder.path + SlotFileName(slotIndex + 1); }

bool EnsureDataFolder(const DataFolder& folder) {
  return folder.files.FolderEntryExists(folder.path) || folder.files.MakeFolder(folder.path);
}

std::string DataFolderFor(std::string_view exePath, const CodePage& codePage) {
  // Walk the path character by character so that the second byte of a double-byte
  // character is never taken for a separator.
  std::optional<std::size_t> last;
  bool lastFollowsDelimiter = false;
  bool previousIsDelimiter = false;
  std::size_t i = 0;
  while (i < exePath.size()) {
    const auto byte = static_cast<unsigned char>(exePath[i]);
    if (codePage.IsLeadByte(byte) && i + 1 < exePath.size()) {
      previousIsDelimiter = false;
      i += 2;
      continue;
    }
    const bool delimiter = byte == '\\' || byte == ':';
    if (delimiter) {
      last = i;
      lastFollowsDelimiter = previousIsDelimiter;
    }
    previousIsDelimiter = delimiter;
    ++i;
  }

  std::size_t keep = 0;
  if (last) {
    keep = *last + 1;
    // A trailing backslash goes unless it ends a root such as "E:\" or "\\".
    if (exePath[*last] == '\\' && *last > 0 && !lastFollowsDelimiter) {
      keep = *last;
    }
  }
  std::string folder(exePath.substr(0, keep));
  folder += "\\Data";
  return folder;
}

}  // namespace pelmora
