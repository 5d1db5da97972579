// Stands in for the system's <windows.h> while the portable core compiles: the core runs
// on every platform, and what it needs of Windows reaches it through the platform seam.
#error "the portable core must not include <windows.h>: put Win32 code in a *Win32 file of a Win32 library"
