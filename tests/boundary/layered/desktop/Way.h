// The desktop stands on the platform alone.
#include "desktop/DesktopAccess.h"
#include "platform/Services.h"
