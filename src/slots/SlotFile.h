#pragma once

namespace pelmora {

// Slot files: one saved layout each, "zt001.ztd" to "zt100.ztd" in the data folder. The
// operations say what happened; the commands tell the user.

struct SlotWrite {
  // Whether the data folder was there or could be made (the file was tried all the same).
  bool dataFolderThere = true;
  // Whether the slot's new file is in place.
  bool written = false;
};

// Writes CurrentLayout, with the screen size of this moment, as the slot file of slot
// number slotIndex + 1. The slot's previous file stays as it was unless the new one was
// written completely. CurrentLayout is left unchanged.
SlotWrite WriteSlotFile(int slotIndex);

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

// Fills the empty CurrentLayout from the slot file of slot number slotIndex + 1, or
// leaves it empty when the file is missing, cannot be opened or has a wrong header.
SlotRead ReadSlotFile(int slotIndex);

}  // namespace pelmora
