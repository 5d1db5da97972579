// The slots stand on the platform, by any road that stays below them; the system's and
// the tools' headers are no layer's.
#include <platform/Bytes.h>
#include <vector>
#include <wrl/client.h>
#include "../platform/Services.h"
#include "Codec.h"
#include "desktop/../slots/IconLayout.h"
