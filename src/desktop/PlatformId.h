#pragma once

#include <cstdint>

namespace pelmora {

// The platform id that the system last reported (1: Windows 95 family, 2: NT family);
// rewritten by every search for the desktop list view, 0 before the first one.
extern std::int32_t PlatformId;

// The values of PlatformId that the program knows.
inline constexpr std::int32_t kWindows95Family = 1;
inline constexpr std::int32_t kNtFamily = 2;

}  // namespace pelmora
