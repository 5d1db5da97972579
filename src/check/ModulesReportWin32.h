#pragma once

// What a tester's report says about the DLLs in the check's own process: how the DLL
// search was restricted at start, and every module loaded from outside the system folders
// and the side-by-side store (on a sound Windows: none; anything named there came from
// somewhere a user or another program could have put it). Win32 only.

#include <string>

namespace pelmora::check {

// One line's details, UTF-8.
std::string ModulesReport();

}  // namespace pelmora::check
