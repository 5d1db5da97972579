#include "slots/SlotFolder.h"

#include <cstdio>

namespace pelmora {

std::u16string SlotFileName(int slotNumber) {
  char name[32];
  std::snprintf(name, sizeof name, "\\zt%03d.ztd", slotNumber);
  // Digits and ASCII letters only: each byte is its own UTF-16 unit.
  const std::string_view text(name);
  return std::u16string(text.begin(), text.end());
}

std::u16string SlotFilePath(const DataFolder& folder, int slotIndex) {
  return folder.path + SlotFileName(slotIndex + 1);
}

bool EnsureDataFolder(const DataFolder& folder) {
  return folder.files.FolderEntryExists(folder.path) || folder.files.MakeFolder(folder.path);
}

std::u16string DataFolderFor(std::u16string_view exePath) {
  const std::size_t last = exePath.find_last_of(u"\\:");
  std::size_t keep = 0;
  if (last != std::u16string_view::npos) {
    keep = last + 1;
    // A trailing backslash goes unless it ends a root such as "E:\" or "\\".
    const bool followsDelimiter = last > 0 && (exePath[last - 1] == u'\\' || exePath[last - 1] == u':');
    if (exePath[last] == u'\\' && last > 0 && !followsDelimiter) {
      keep = last;
    }
  }
  std::u16string folder(exePath.substr(0, keep));
  folder += u"\\Data";
  return folder;
}

}  // namespace pelmora
