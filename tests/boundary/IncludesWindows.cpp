// Compiled with the portable core's own settings, this file must not build: the core
// refuses <windows.h>. The test that builds it passes only on the guard's message.
#include <windows.h>

int pelmoraBoundaryProbe = 0;
