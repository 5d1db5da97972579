// The desktop knows neither the slot files nor what the user is told.
#include <windows.h>
#include "commands/Messages.h"
#include "desktop/DesktopAccess.h"
#include "slots/SlotFile.h"
