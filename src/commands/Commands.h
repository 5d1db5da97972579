#pragma once

namespace pelmora {

// The two commands behind the save and load buttons. slotIndex is the selected grid
// row less one (0 to 99). Both work on CurrentLayout and the desktop that Desktop()
// gives, report failures to the user, and leave CurrentLayout empty.

// Records the desktop's icons into slot number slotIndex + 1 and refreshes the listing.
void SaveLayout(int slotIndex);

// Moves every desktop icon whose label the slot holds back to its saved place.
void RestoreLayout(int slotIndex);

}  // namespace pelmora
