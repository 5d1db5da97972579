/*
 * Defines one global platform id, starting at 0, which is neither known family.
 */
#include "desktop/Platform.h"

std::int32_t PlatformId = 0;
