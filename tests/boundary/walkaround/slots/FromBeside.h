// Up from the slots' own folder and into the desktop's.
#include "../desktop/DesktopAccess.h"
