#pragma once

// What a tester's report says about the system first: the Windows version and build, the
// machines of the check and of the system and how the check runs there (natively, under
// WOW64 or under emulation), the shell's bitness, the system code page and the primary
// display. Win32 only.

#include <windows.h>

#include <string>

#include "platform/Services.h"

namespace pelmora::check {

// One line's details, UTF-8; the display's physical size as screen tells it, the shell by
// the desktop's list view that the check found (null: none).
std::string SystemReport(UserServices& screen, HWND listView);

}  // namespace pelmora::check
