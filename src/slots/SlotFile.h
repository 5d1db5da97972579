#pragma once

namespace pelmora {

// Slot files: one saved layout each, "zt001.ztd" to "zt100.ztd" in the data folder.

// Writes CurrentLayout, with the screen size of this moment, as the slot file of slot
// number slotIndex + 1. The slot's previous file stays as it was unless the new one was
// written completely. Failures are shown to the user. CurrentLayout is left unchanged.
void WriteSlotFile(int slotIndex);

// Fills the empty CurrentLayout from the slot file of slot number slotIndex + 1, or
// leaves it empty when the file is missing, cannot be opened or has a wrong header.
// Failures are shown to the user.
void ReadSlotFile(int slotIndex);

}  // namespace pelmora
