#pragma once

// The program's own texts are UTF-8; the Win32 side shows them through the ...W functions.

#include <string>
#include <string_view>

namespace pelmora {

// UTF-8 to UTF-16. Bytes that are not UTF-8 are read in the system code page instead, so
// that a message from the C runtime still shows.
std::wstring ToWide(std::string_view text);

}  // namespace pelmora
