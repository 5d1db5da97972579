// Brackets instead of quotes reach the same header.
#include <desktop/DesktopAccess.h>
