// Which way the list view's records cross into the shell's process, by the platform that
// the system reports and by whether it can reserve memory in another process.

#include <gtest/gtest.h>

#include <cstdint>

#include "desktop/SystemPlatform.h"

namespace pelmora {
namespace {

struct WayCase {
  std::int32_t platformId;
  bool reservesMemoryInOtherProcesses;
  ExchangeWay expected;
};

TEST(ExchangeWay, TheMappingWayOnlyWhereTheSystemSaysNinetyFiveAndCannotReserveElsewhere) {
  const WayCase cases[] = {
      // The real Windows 95 family.
      {1, false, ExchangeWay::Mapping},
      // A compatibility mode of the 95 family on NT: an NT shell all the same.
      {1, true, ExchangeWay::ProcessMemory},
      {2, true, ExchangeWay::ProcessMemory},
      // NT whose reservation failed for once keeps its own way.
      {2, false, ExchangeWay::ProcessMemory},
      // Unknown platforms, as before.
      {0, false, ExchangeWay::ProcessMemory},
      {3, true, ExchangeWay::ProcessMemory},
  };
  for (const WayCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "platform " << c.platformId << ", reserves elsewhere "
                                      << c.reservesMemoryInOtherProcesses);
    EXPECT_EQ(ExchangeWayFor(c.platformId, c.reservesMemoryInOtherProcesses), c.expected);
  }
}

}  // namespace
}  // namespace pelmora
