#pragma once

// The two commands behind the save and load buttons. slotIndex is the selected grid row
// less one (0 to 99). Each fills a layout of its own and empties it with ClearLayout before
// it returns, and works on what the context hands it; both tell the user of failures.

#include <string>

#include "desktop/DesktopAccess.h"
#include "platform/Services.h"
#include "slots/SlotListing.h"

namespace pelmora {

// Everything the commands use, handed to them by the window that runs them.
struct CommandContext {
  FileServices& files;
  UserServices& user;
  DesktopAccess& desktop;
  // The grid whose listing a save rewrites.
  SlotGrid& grid;
  // Judges which labels lost characters in the system code page, so that a save keeps
  // their UTF-16 forms too; null: none is judged, and slots hold 8-bit labels only.
  const CodePage* codePage = nullptr;
  // The executable's folder followed by "\Data"; set once at start-up.
  std::u16string DataFolderPath;
  // Whether a command is running. While a command waits for the shell, the window's
  // thread still takes the messages that other threads send it (a shell that asks this
  // program something meanwhile must get its answer); a click sent that way must not
  // start a second command over the first one.
  bool commandRunning = false;
};

// Records the desktop's icons into slot number slotIndex + 1 and refreshes the listing.
void SaveLayout(CommandContext& context, int slotIndex);

// Moves every desktop icon whose label the slot holds back to its saved place.
void RestoreLayout(CommandContext& context, int slotIndex);

}  // namespace pelmora
