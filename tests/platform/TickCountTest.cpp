// The 64-bit tick count built from the 32-bit one: it follows the reading, carries a wrap
// of the 32-bit count into the high half, and never runs backwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/TickCount.h"

namespace pelmora {

namespace {

constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;

struct WideningCase {
  const char* what;
  std::uint64_t last;
  std::uint32_t reading;
  std::uint64_t expected;
};

class TickCountWidening : public testing::TestWithParam<WideningCase> {};

TEST_P(TickCountWidening, GivesTheExpectedCount) {
  const WideningCase& c = GetParam();
  EXPECT_EQ(WidenTickCount(c.last, c.reading), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Readings, TickCountWidening,
    testing::Values(WideningCase{"first reading", 0, 1234, 1234}, WideningCase{"same reading", 5000, 5000, 5000},
                    WideningCase{"forward in the first round", 5000, 7000, 7000},
                    WideningCase{"forward in a later round", 3 * kWrap + 10, 500, 3 * kWrap + 500},
                    WideningCase{"wrap to zero", 0xFFFFFFFFu, 0, kWrap},
                    WideningCase{"wrap past zero", 0xFFFFFF00u, 0x100, kWrap + 0x100},
                    WideningCase{"wrap in a later round", 2 * kWrap + 0xFFFFFFF0u, 5, 3 * kWrap + 5},
                    WideningCase{"half the range forward", 0, 0x80000000u, 0x80000000u},
                    WideningCase{"overtaken reading keeps the last count", kWrap + 9000, 8000, kWrap + 9000},
                    WideningCase{"overtaken by just under half the range", 0x80000000u, 0, 0x80000000u},
                    WideningCase{"behind by more than half the range is a wrap", 0x80000001u, 0, kWrap}),
    [](const testing::TestParamInfo<WideningCase>& param) { return "case" + std::to_string(param.index); });

TEST(TickCountWidening, CountsOnThroughSeveralWraps) {
  std::uint64_t count = 0;
  std::uint32_t reading = 0;
  // Steps of a quarter of the 32-bit range: four of them make one wrap.
  for (int step = 1; step <= 12; ++step) {
    reading += 0x40000000u;
    const std::uint64_t next = WidenTickCount(count, reading);
    EXPECT_EQ(next, static_cast<std::uint64_t>(step) * 0x40000000u) << "step " << step;
    count = next;
  }
}

}  // namespace

}  // namespace pelmora
