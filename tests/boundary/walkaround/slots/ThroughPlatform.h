// Into a layer below, and out of it again into one beside.
#include "platform/../desktop/DesktopAccess.h"
