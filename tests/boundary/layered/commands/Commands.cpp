// The commands bring the slots and the desktop together.
#include "desktop/DesktopAccess.h"
#include "platform/Services.h"
#include "slots/SlotFile.h"
#include <gtest/gtest.h>
