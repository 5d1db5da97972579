// The slot files take nothing from the desktop.
#include "desktop/ItemRecord.h"
#include "platform/Services.h"
