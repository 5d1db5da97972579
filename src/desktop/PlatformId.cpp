#include "desktop/PlatformId.h"

namespace pelmora {

std::int32_t PlatformId = 0;

}  // namespace pelmora
