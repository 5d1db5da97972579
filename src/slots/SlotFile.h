#pragma once

#include <cstddef>

#include "platform/Services.h"
#include "slots/IconLayout.h"
#include "slots/SlotFolder.h"

namespace pelmora {

// Slot files: one saved layout each, "zt001.ztd" to "zt100.ztd" in the data folder. The
// operations say what happened; the commands tell the user.

struct SlotWrite {
  // Whether the data folder was there or could be made (the file was tried all the same).
  bool dataFolderThere = true;
  // Whether the slot's new file is in place.
  bool written = false;
};

// Writes the layout, with the screen size that user gives at this moment, as the slot file
// of slot number slotIndex + 1 in the data folder. The slot's previous file stays as it was unless the
// new one was written completely. Labels in the layout reach at most labelCutBytes bytes
// where the desktop cut them; codePage judges which of them lost characters (null: none
// is judged, and no UTF-16 labels are written).
SlotWrite WriteSlotFile(const DataFolder& folder, int slotIndex, const IconLayout& layout, UserServices& user,
                        const CodePage* codePage, std::size_t labelCutBytes);

enum class SlotRead {
  // No file: an empty slot, which is no failure.
  Missing,
  // The file was read whole.
  Read,
  // The file is there but could not be opened.
  NotOpened,
  // The file does not begin as a slot file.
  HeaderWrong,
  // The file ends before the last record its count promised; the records before the
  // damage were kept.
  Damaged,
};

// Fills the empty layout from the slot file of slot number slotIndex + 1, or leaves it
// empty when the file is missing, cannot be opened or has a wrong header.
SlotRead ReadSlotFile(const DataFolder& folder, int slotIndex, IconLayout& layout);

}  // namespace pelmora
