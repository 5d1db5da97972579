#pragma once

#include <cstdint>

namespace pelmora {

// What the system reports about itself, as finding the desktop needs it. Asked afresh at
// every locate, once per command, and handed to whatever chooses by it.
struct SystemPlatform {
  // The platform id (1: Windows 95 family, 2: NT family); 0 when the query failed.
  std::int32_t PlatformId = 0;
  // The major version (6 for Windows Vista to 8.1, 10 for Windows 10 and 11).
  std::uint32_t majorVersion = 0;
  // The minor version (0 for Windows Vista, 1 for Windows 7).
  std::uint32_t minorVersion = 0;
};

// The values of PlatformId that the program knows.
inline constexpr std::int32_t kWindows95Family = 1;
inline constexpr std::int32_t kNtFamily = 2;

// Whether the program knows the platform: on any other it searches for nothing.
constexpr bool KnownPlatform(std::int32_t platformId) {
  return platformId == kWindows95Family || platformId == kNtFamily;
}

// How the list view's records cross into the shell's process: through a view of a file
// mapping, which lies at the same address in every process of the Windows 95 family, or
// through memory reserved in the shell's process, as the NT family allows.
enum class ExchangeWay { Mapping, ProcessMemory };

// The way for the platform that the system reports and for what it can do. A program in
// a compatibility mode of the Windows 95 family on NT (Windows 95, 98 / Me) is told
// platform 1, but its shell is an NT shell, to which the address of a mapping of this
// process means nothing: the mapping way only where memory cannot be reserved in another
// process, which is the real 95 family.
constexpr ExchangeWay ExchangeWayFor(std::int32_t platformId, bool reservesMemoryInOtherProcesses) {
  return platformId == kWindows95Family && !reservesMemoryInOtherProcesses ? ExchangeWay::Mapping
                                                                           : ExchangeWay::ProcessMemory;
}

}  // namespace pelmora
